'use strict';
// The chat commands that work on this device alone.

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

// A black picture of 3 by 2 pixels, and one grey frame of 64 by 48.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAAAAAC4HznGAAAAC0lEQVR4nGNggAAAAAgAAbdYc5UAAAAASUVORK5CYII=',
  'base64',
);
const VIDEO = Buffer.concat([
  Buffer.from('YUV4MPEG2 W64 H48 F25:1 Ip A1:1 C420jpeg\nFRAME\n'),
  Buffer.alloc(64 * 48 * 1.5, 128),
]);

test('getMediaInfo measures pictures and videos under any name and locale', async (t) => {
  const ann = await (await World.start(t)).initialised('ann@one.test', { env: { LC_ALL: 'C' } });
  const folder = path.join(ann.folder, '照片');
  fs.mkdirSync(folder);
  fs.writeFileSync(path.join(folder, '假期 🙂.y4m'), VIDEO);
  for (let n = 100; n < 140; n++) fs.writeFileSync(path.join(folder, `IMG_${n}.png`), PNG);

  for (const [name, type, width, height] of [
    ['IMG_100.png', undefined, '3', '2'],
    ['假期 🙂.y4m', 1, '64', '48'],
    ['假期 🙂.y4m', 0, '', ''],
  ]) {
    const file = path.join(folder, name);
    assert.deepEqual(await ann.cmd('getMediaInfo', { path: file, type }), {
      code: 0,
      desc: 'success',
      data: { path: file, width, height },
    });
  }

  // What is no file to read is an error, not a picture without a size.
  const fifo = path.join(folder, 'pipe.png');
  execFileSync('mkfifo', [fifo]);
  const locked = path.join(folder, 'locked.png');
  fs.copyFileSync(path.join(folder, 'IMG_100.png'), locked);
  fs.chmodSync(locked, 0);
  const link = path.join(folder, 'link.png');
  fs.symlinkSync(locked, link);
  const refused = ['', path.join(folder, '..'), path.join(folder, 'missing.png'), '/dev/zero', fifo];
  if (process.getuid() !== 0) {
    refused.push(link);
  } else { // The superuser reads any file.
    const { data } = await ann.ok('getMediaInfo', { path: link, type: 0 });
    assert.deepEqual(data, { path: link, width: '3', height: '2' });
  }
  for (const file of refused) {
    for (const type of [0, 1]) {
      const answer = await ann.cmd('getMediaInfo', { path: file, type });
      assert.deepEqual(answer, { code: -1, desc: 'the path leads to no file that can be read' }, file);
    }
  }
});

test('getClipboard gives the whole paths of the local files that were copied', async (t) => {
  const world = await World.start(t);
  // The machine's name is the system's, whatever a variable says.
  const env = { PATH: world.folder, COMPUTERNAME: 'another-machine', HOSTNAME: 'another-machine' };
  const ann = await world.initialised('ann@one.test', { env });
  const install = (name, script) =>
    fs.writeFileSync(path.join(world.folder, name), `#!/bin/sh\n${script}\n`, { mode: 0o755 });
  assert.deepEqual(await ann.cmd('getClipboard'), { code: 0, desc: '', count: 0 });

  const files = [`/tmp/${'很长 '.repeat(40)}a+b.txt`, '/etc/hosts', '/etc/passwd'];
  const uris = [
    '# copied',
    `file://${encodeURI(files[0])}`,
    'https://one.test/page',
    'file://another-machine/share',
    `file://localhost${files[1]}`,
    `file://${os.hostname()}${files[2]}`,
  ];
  install('wl-paste', 'exit 1');
  install('xclip', `printf '%s' '${uris.join('\r\n')}\r\n'`);
  assert.deepEqual(await ann.cmd('getClipboard'), { code: 0, desc: '', count: 3, files });
});

test('settings outlive the process, and a downloaded module is answered', async (t) => {
  const world = await World.start(t);
  const ann = await world.initialised();
  const entry = { module: 'ui', key: 'theme' };

  assert.deepEqual(await ann.cmd('getDBSetting', entry), {
    code: -1,
    desc: 'getMKeyValue function return fail',
    data: '',
  });
  await ann.ok('setDBSetting', { ...entry, value: "it's 深色" });
  await ann.restart();
  assert.equal((await ann.ok('getDBSetting', entry)).data, "it's 深色");
  assert.deepEqual((await ann.ok('queryConfigs', { module: 'ui', keys: ['theme', 'font'] })).data, [
    { iKey: 'theme', iValue: "it's 深色" },
  ]);

  await world.service.call('configlists.trusted', { changes: [{ trustedCommunicationId: '1', domain: 'two.test' }] });
  // Until the router document has arrived, the engine knows no URL to ask and the fault goes unused.
  // Its copy on disk is written once the document has been read.
  await waitUntil(() => fs.existsSync(path.join(ann.downloadDir, 'smartDns.json')), 'the router document');
  const module = 'TRUSTED_COMMUNICATION';
  await world.service.call('http.fault', { kind: 'answer', match: { path: '/frontend/*' }, status: 503 });
  assert.equal((await ann.cmd('queryNetModule', { module })).desc, 'queryNetModule function return fail');
  assert.match(JSON.stringify((await ann.ok('queryNetModule', { module })).data), /two\.test/);
});

test('a session keeps its draft, flags and ext data', async (t) => {
  const [ann, bob] = await (await World.start(t)).loggedIn('ann@one.test', 'bob@one.test');
  const sessionId = ann.sessionWith(bob);
  const colour = { sessionId, key: 'colour', val: '5' };

  assert.deepEqual(await ann.cmd('getSessionList', { quarid: ann.address }), {
    funcID: 'getSessionList',
    code: -1,
    desc: 'sessionList is null',
    myQuarid: '',
  });
  assert.deepEqual(await ann.cmd('getDraft', { sessionId }), { code: 10007, desc: '', content: '' });
  assert.equal((await ann.cmd('getSession', { sessionId, create: true })).code, 10007);
  assert.equal((await ann.cmd('updateSessionExt', colour)).code, -1);
  assert.equal((await ann.cmd('getUnreadCount', { sessionId })).desc, 'get session failed');

  await ann.ok('getSession', { sessionId, create: 1 });
  await ann.ok('setDraft', { sessionId, content: '007' });
  await ann.ok('setSessionTopStatus', { sessionId, isTop: 1 });
  await ann.ok('updateSessionExt', colour);
  await ann.ok('updateSessionExtJson', { sessionId, jsonExt: '{"size":2}' });
  // What JSON.stringify makes of names with a lone surrogate: both repair to the third name.
  const jsonExt = JSON.stringify({ 'a\udc00': 1, 'a\udc01': 2, 'a\ufffd\ufffd\ufffd': 3 });
  await ann.ok('updateSessionExtJson', { sessionId, jsonExt });
  await ann.restart();

  assert.equal((await ann.ok('getDraft', { sessionId })).content, '007');
  const [session] = (await ann.ok('getSessionList', { quarid: ann.address })).sessionList;
  assert.equal(session.status, 0x11);
  const ext = JSON.parse(session.ext);
  // None is lost, and the name that was well-formed keeps its value.
  const repaired = Object.keys(ext).filter((name) => name.startsWith('a\ufffd'));
  assert.deepEqual(repaired.map((name) => ext[name]).sort(), [1, 2, 3]);
  assert.equal(ext['a\ufffd\ufffd\ufffd'], 3);
  for (const name of repaired) delete ext[name];
  assert.deepEqual(ext, { isEmail: false, contactType: 1, colour: '5', size: 2 });
});
