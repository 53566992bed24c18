'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { World } = require('./support/world');

const quarid = 'ann@one.test';
const pwd = 'the backup password';

test('a backup brings the keys back after a wipe', async (t) => {
  const world = await World.start(t);
  const [ann] = await world.registered(quarid);
  const { param1: envelope } = await ann.ok('eccEncryptData', { quarid, data: 'from before' });
  const stores = ann.keyStoreFiles();
  const backUpPath = path.join(world.folder, 'new', '备份');
  const filePath = `${backUpPath}/${quarid}.cfs`;
  assert.deepEqual(await ann.cmd('backupVkm', { quarid, pwd, backUpPath }), { code: 0, desc: filePath });
  assert.deepEqual(ann.keyStoreFiles(), stores);

  await ann.stop();
  fs.rmSync(ann.sdkDir, { recursive: true });
  ann.config.key.login = 'another-login-key';
  await ann.restart();

  const missing = path.join(backUpPath, 'missing.cfs');
  const refusals = [
    [{}, -1, 'path is null'],
    [{ filePath }, -1, 'qurid is null'],
    [{ filePath, quarid, pwd: 'a wrong password' }, 10000005, 'internal error'],
    [{ filePath: missing, quarid, pwd }, 10000004, 'internal error'],
  ];
  for (const [params, code, desc] of refusals) {
    assert.deepEqual(await ann.cmd('restoreVkm', params), { code, desc });
  }
  assert.ok(!fs.existsSync(missing));
  assert.notEqual((await ann.cmd('eccDecryptData', { quarid, data: envelope })).code, 0);

  assert.deepEqual(await ann.cmd('restoreVkm', { filePath, quarid, pwd }), { code: 0, desc: quarid });
  assert.equal((await ann.ok('eccDecryptData', { quarid, data: envelope })).param1, 'from before');
  await ann.ok('login', { quarid });
  await ann.stop();
  assert.ok(!(ann.logs() + ann.output()).includes(pwd));
});

test('an address in capitals names the key of the account', async (t) => {
  const world = await World.start(t);
  const [ann] = await world.registered(quarid);
  const stores = ann.keyStoreFiles();
  const quarids = [' Ann@One.Test ', 'ANN@one.test'];
  const { param1: publicKey } = await ann.ok('getEccPubKey', { quarid });
  for (const other of quarids) {
    assert.equal((await ann.ok('getEccPubKey', { quarid: other })).param1, publicKey);
  }
  const { param1: envelope } = await ann.ok('eccEncryptData', { quarid: quarids[0], data: 'kept' });

  const backUpPath = path.join(world.folder, 'backups');
  const filePath = `${backUpPath}/${quarid}.cfs`;
  const backup = { quarid: quarids[1], pwd, backUpPath };
  assert.deepEqual(await ann.cmd('backupVkm', backup), { code: 0, desc: filePath });
  assert.deepEqual(await ann.cmd('restoreVkm', { ...backup, filePath }), { code: 0, desc: quarid });
  assert.deepEqual(ann.keyStoreFiles(), stores);
  assert.equal((await ann.ok('eccDecryptData', { quarid, data: envelope })).param1, 'kept');
});

test('a backup that cannot be written fails and spoils nothing', async (t) => {
  const world = await World.start(t);
  const ann = await world.initialised(quarid);
  const backUpPath = path.join(world.folder, 'backups');
  const { desc: filePath } = await ann.ok('backupVkm', { quarid, pwd, backUpPath });
  const [earlier, stores] = [fs.readFileSync(filePath), ann.keyStoreFiles()];
  const occupied = path.join(world.folder, 'occupied');
  fs.mkdirSync(path.join(occupied, `${quarid}.cfs`), { recursive: true });

  const failures = [
    [{ backUpPath: filePath }, 10000013, 'Backup Failed'],
    [{ backUpPath: occupied }, 10000013, 'Backup Failed'],
    [{ pwd: 'tiny' }, 10000010, 'Backup Failed'],
    [{ quarid: `../${quarid}` }, 10000003, 'backupVkm failed'],
    [{ quarid: '' }, 10000003, 'backupVkm failed'],
  ];
  for (const [params, code, desc] of failures) {
    assert.deepEqual(await ann.cmd('backupVkm', { quarid, pwd, backUpPath, ...params }), { code, desc });
  }
  assert.deepEqual([fs.readFileSync(filePath), ann.keyStoreFiles()], [earlier, stores]);
});

test('a new key pair never destroys the backup of the old one', async (t) => {
  const world = await World.start(t);
  const ann = await world.initialised(quarid);
  const backUpPath = path.join(world.folder, 'backups');
  const backUp = () => ann.cmd('backupVkm', { quarid, pwd, backUpPath });
  const { desc: filePath } = await backUp();
  const original = fs.readFileSync(filePath);
  await ann.stop();
  fs.rmSync(ann.sdkDir, { recursive: true });
  await ann.restart();

  const stores = ann.keyStoreFiles();
  assert.deepEqual(await backUp(), { code: 10000002, desc: 'backupVkm failed' });
  assert.deepEqual([fs.readFileSync(filePath), ann.keyStoreFiles()], [original, stores]);

  await ann.ok('getEccPubKey', { quarid }); // Makes a key pair.
  assert.deepEqual(await backUp(), { code: 0, desc: filePath });
  assert.deepEqual(await backUp(), { code: 0, desc: filePath });
  const kept = `${quarid}(1).cfs`;
  assert.deepEqual(fs.readdirSync(backUpPath).sort(), [kept, `${quarid}.cfs`]);
  assert.deepEqual(fs.readFileSync(path.join(backUpPath, kept)), original);
});

test('backups are listed with their owners and times', async (t) => {
  const world = await World.start(t);
  const ann = await world.initialised(quarid);
  const fileDir = `${world.folder}/`;
  assert.deepEqual(await ann.cmd('vkmGetBackFileInfos', { fileDir }), { code: 0, desc: '' });
  const junk = `${fileDir}junk.cfs`;
  fs.writeFileSync(junk, 'no backup');
  assert.deepEqual(await ann.cmd('vkmGetBackFileInfos', { fileDir }), { code: 0, infoList: [] });
  assert.deepEqual(await ann.cmd('vkmGetBackFileInfo', { filePath: junk }), { code: -1, desc: 'quarid is null' });

  const before = Date.now() * 1000;
  const backUp = async (owner) => (await ann.ok('backupVkm', { quarid: owner, pwd, backUpPath: fileDir })).desc;
  const [second, first] = [await backUp('zoe@one.test'), await backUp(quarid)];
  const { createdWhen, ...owner } = JSON.parse((await ann.ok('vkmGetBackFileInfo', { filePath: first })).desc);
  assert.deepEqual(owner, { filePath: `${fileDir}${quarid}.cfs`, quarid });
  assert.ok(createdWhen >= before);

  const list = await ann.ok('vkmGetBackFileInfos', { fileDir });
  assert.deepEqual(list.infoList.map(({ url }) => url), [first, second]);
  const entry = { description: '', fileType: 1, name: `${quarid}.cfs`, uploadTime: createdWhen, url: first };
  assert.deepEqual(list.infoList[0], entry);
  fs.copyFileSync(first, `${first}.bak`);
  const filePaths = [second, 7, junk, first, first, `${first}.bak`];
  assert.deepEqual(await ann.cmd('vkmGetBackFileMulti', { filePaths }), list);
});

// The check comes before the restore: a stale backup must not replace the key that the service
// knows, nor a refusal leave the store changed.
test('a restore can be made to check the key with the service first', async (t) => {
  const world = await World.start(t);
  const [ann] = await world.registered(quarid);
  const device = await world.initialised(quarid, { env: { LVRX_CHECK_RESTORED_KEY: '1' } });
  const backUp = async (user) => (await user.ok('backupVkm', { quarid, pwd, backUpPath: user.folder })).desc;
  const [stale, known] = [await backUp(device), await backUp(ann)];
  const { param1: envelope } = await ann.ok('eccEncryptData', { quarid, data: 'for the known key' });
  const opened = async () => (await device.cmd('eccDecryptData', { quarid, data: envelope })).param1;
  const restore = (filePath) => device.cmd('restoreVkm', { filePath, quarid, pwd });

  assert.deepEqual(await restore(stale), { code: 11, desc: 'pubkey verify failed.' });
  assert.deepEqual(await restore(known), { code: 0, desc: quarid });
  assert.equal(await opened(), 'for the known key');
  assert.deepEqual(await restore(stale), { code: 11, desc: 'pubkey verify failed.' });
  assert.equal(await opened(), 'for the known key');
});

test('a device or a pipe is read as no backup', async (t) => {
  const world = await World.start(t);
  const [ann] = await world.registered(quarid);
  const pipe = path.join(world.folder, 'pipe');
  execFileSync('mkfifo', [pipe]);
  for (const filePath of ['/dev/zero', pipe]) {
    const restore = { filePath, quarid, pwd };
    assert.deepEqual(await ann.cmd('restoreVkm', restore), { code: 10000004, desc: 'internal error' });
    assert.deepEqual(await ann.cmd('vkmGetBackFileInfo', { filePath }), { code: -1, desc: 'quarid is null' });
  }
});
