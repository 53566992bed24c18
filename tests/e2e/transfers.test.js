'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const { randomBytes } = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { World } = require('./support/world');

function writeFile(user, name, content) {
  const file = path.join(user.folder, name);
  fs.writeFileSync(file, content);
  return file;
}

test('a file reaches another account unchanged, plain and compressed', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.registered('ann@one.test', 'bob@one.test');
  const content = randomBytes(2_000_000);
  const filePath = writeFile(ann, 'Bericht 报告.pdf', content);
  const sessionId = bob.sessionWith(ann);
  const done = { success: 1, code: 0, desc: '' };
  let zipPassword;

  for (const isCompress of [0, 1]) {
    const { desc: identifier } = await ann.ok('uploadFile', { quarid: ann.address, filePath, isCompress });
    const { url, pwd, ...uploaded } = await ann.waitForEvent('onUploadFinish');
    assert.deepEqual(uploaded, { ...done, identifier, file: filePath });
    assert.equal(pwd, isCompress ? identifier : '');
    await ann.waitForEvent('onUploadProgress', { identifier, file: filePath, sessionId: '' });
    zipPassword = pwd;

    const toPath = writeFile(bob, 'copy.pdf', 'an older file');
    await bob.ok('downloadFile', { quarid: bob.address, url, pwd, toPath, sessionId });
    const { identifier: id, ...downloaded } = await bob.waitForEvent('onDownloadFinish');
    assert.deepEqual(downloaded, { ...done, file: url, filePath: toPath, fileName: 'copy.pdf', sessionId });
    await bob.waitForEvent('onDownloadProgress', { identifier: id, file: url, sessionId });
    assert.ok(fs.readFileSync(toPath).equals(content));
  }

  assert.deepEqual(await ann.cmd('getUniqueFilename', { filename: filePath }), {
    code: 0,
    uniqueFilepath: path.join(ann.folder, 'Bericht 报告(1).pdf'),
    uniqueFilename: 'Bericht 报告(1).pdf',
  });
  const pipe = path.join(ann.folder, 'pipe.txt');
  execFileSync('mkfifo', [pipe]);
  const unique = await ann.cmd('getUniqueFilename', { filename: pipe });
  assert.equal(unique.uniqueFilename, 'pipe(1).txt');
  await Promise.all([ann.stop(), bob.stop()]);
  assert.match(ann.logs(), /onFileUploadBlk: /);
  assert.ok(!(ann.logs() + bob.logs()).includes(zipPassword));
});

test('transfers that fail, are refused or are cancelled', async (t) => {
  const world = await World.start(t);
  const [ann] = await world.registered('ann@one.test');
  const quarid = ann.address;
  const url = await world.service.call('files.put', { text: 'x'.repeat(100_000) });
  const toPath = path.join(ann.folder, 'target');

  const missing = `${url}-missing`;
  await ann.ok('downloadFile', { quarid, url: missing, toPath, identifier: 'd1', sessionId: 's' });
  await ann.waitForEvent('onDownloadFinish', {
    ...{ identifier: 'd1', success: 0, code: 404, sessionId: 's' },
    ...{ file: missing, filePath: '', fileName: '' },
  });
  for (const [identifier, filePath, isCompress] of [
    ['u1', toPath, 1],
    ['u2', '/dev/zero', 0],
    ['u3', '/dev/zero', 1],
  ]) {
    await ann.ok('uploadFile', { quarid, filePath, identifier, isCompress });
    const failure = await ann.waitForEvent('onUploadFinish', { identifier, success: 0, url: '', pwd: '' });
    assert.notEqual(failure.code, 0);
  }

  const kept = writeFile(ann, 'kept', 'kept');
  const noFolder = path.join(ann.folder, 'no such folder', 'file');
  for (const command of ['downloadFile', 'downloadFileWithForceLoad']) {
    const answer = await ann.cmd(command, { quarid, url, toPath: ann.folder, identifier: 'folder' });
    assert.deepEqual(answer, { code: -1, desc: 'toPath is a directory' });
    const lost = await ann.cmd(command, { quarid, url, toPath: noFolder, identifier: 'no folder' });
    assert.deepEqual(lost, { code: -1, desc: 'the folder of toPath does not exist' });
  }
  assert.ok(fs.existsSync(kept));

  assert.deepEqual(await ann.cmd('cancelFile'), { code: -1, desc: 'Invalid identifier.' });
  await world.service.call('http.fault', { kind: 'hold', match: { path: '/files/*' } });
  await ann.ok('downloadFile', { quarid, url, toPath, identifier: 'cancelled' });
  await ann.waitForEvent('onDownloadProgress', { identifier: 'cancelled' });
  await ann.ok('cancelFile', { identifier: 'cancelled' });
  await world.service.call('http.release');

  // Without a target the file goes to the download folder, and is found there the second time.
  for (const forceLoad of [0, 0, 1]) {
    await ann.ok('downloadFileWithForceLoad', { quarid, url, forceLoad, sessionId: 'ignored' });
    const { filePath } = await ann.waitForEvent('onDownloadFinish', { success: 1, sessionId: '' });
    assert.equal(path.dirname(filePath), ann.downloadDir);
  }
  const requests = await world.service.call('http.requests', { path: new URL(url).pathname });
  assert.equal(requests.length, 3);
  assert.equal((await ann.eventsSoFar('onDownloadFinish')).length, 4);
  assert.ok(!fs.existsSync(toPath));
});

test('images are uploaded, and read through signed URLs', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.registered('ann@one.test', 'bob@one.test');
  const group = 'd.team@one.test';
  const uploads = [
    ['uploadImg', { operatorQuarid: ann.address }, { quarid: ann.address }],
    ['uploadFileInGroup', { groupQurid: group }, { quarid: group }],
    ['uploadFile2', { groupQurid: group }, { quarid: ann.address, groupQuarid: group }],
  ];
  const urls = [];
  for (const [command, params, image] of uploads) {
    const filePath = writeFile(ann, `${command}.png`, command);
    const answer = await ann.cmd(command, { quarid: ann.address, filePath, identifier: command, ...params });
    assert.deepEqual(answer, { code: 0, desc: '', data: command });
    const finish = await ann.waitForEvent('onUpload2Finish', { identifier: command, file: filePath });
    assert.equal(finish.success, 1, finish.desc);

    const { data: url } = await bob.ok('downloadFileUrl', { myQurid: bob.address, ...image });
    assert.equal(await (await fetch(url)).text(), command);
    urls.push(url);
  }

  const list = (params) => bob.cmd('downloadFileUrls', { myQurid: bob.address, ...params });
  assert.deepEqual((await list({ quarids: [ann.address, 7, group] })).data, urls.slice(0, 2));
  assert.deepEqual((await list({ quarids: [ann.address], groupQuarid: group })).data, urls.slice(2));
  assert.deepEqual(await list({}), { code: 0, desc: '' });

  await bob.ok('downloadFileWithForceLoad', { quarid: bob.address, url: urls[0] });
  await bob.waitForEvent('onDownloadFinish', { success: 1 });
  await bob.stop();
  assert.ok(!bob.logs().includes(new URL(urls[0]).searchParams.get('signature')));
});
