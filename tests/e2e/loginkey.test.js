'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { test } = require('node:test');
const { World } = require('./support/world');

test('after resetLoginKey and a restart every store opens with the new key alone', async (t) => {
  const [ann] = await (await World.start(t)).loggedIn('ann@one.test');
  const publicStore = await ann.ok('getVkmCommonKey');
  const [oldKey, newKey] = [ann.config.key.login, 'the new login key'];

  assert.ok((await ann.cmd('resetLoginKey', { oldKey: 'a wrong key', newKey })).code > 0);
  await ann.ok('resetLoginKey', { oldKey, newKey });
  await ann.ok('registerQuarid', { quarid: 'later@one.test' });

  await ann.stop();
  ann.start();
  assert.equal((await ann.tryInit()).desc, 'loginKey error');
  ann.config.key.login = newKey;
  await ann.init();

  // The gateway checks each login's signature against the key that was registered.
  await ann.login();
  await ann.ok('login', { quarid: 'later@one.test' });
  assert.deepEqual(await ann.ok('getVkmCommonKey'), publicStore);
  assert.ok(!(ann.logs() + ann.output()).includes(newKey));
});

test('resetLoginKey takes along a restored key store that no account uses yet', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.registered('ann@one.test', 'bob@one.test');
  const quarid = bob.address;
  const pwd = 'the backup password';
  const { param1: publicKey } = await bob.ok('getEccPubKey', { quarid });
  const backUpPath = path.join(world.folder, 'backups');
  const { desc: filePath } = await bob.ok('backupVkm', { quarid, pwd, backUpPath });

  await ann.ok('restoreVkm', { filePath, quarid, pwd });
  const newKey = 'the new login key';
  await ann.ok('resetLoginKey', { oldKey: ann.config.key.login, newKey });
  await ann.stop();
  ann.config.key.login = newKey;
  await ann.restart();

  await ann.ok('login', { quarid });
  assert.equal((await ann.ok('getEccPubKey', { quarid })).param1, publicKey);
});

test('a second device logs in with a copy of the key store', async (t) => {
  const world = await World.start(t);
  const [ann] = await world.loggedIn('ann@one.test');
  const laptop = await world.secondDevice(ann);
  await laptop.login();

  const keyOf = (device) => device.query('SELECT quarid, pubkey FROM UserQuarid', 'quarid.db');
  assert.equal(keyOf(ann).length, 1);
  assert.deepEqual(keyOf(laptop), keyOf(ann));
});
