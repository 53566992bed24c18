'use strict';
// Initialisation, command envelopes and the commands that need no account.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { test } = require('node:test');
const { World } = require('./support/world');

const INIT_OK = { code: 0, desc: 'Sdk Init Ok' };
const storesOf = (user) => user.keyStoreFiles().map((file) => fs.readFileSync(file, 'hex'));

test('the first empty poll reports the connectivity, also before ClientInit', async (t) => {
  const user = (await World.start(t)).user();
  const { funcID, data } = JSON.parse(await user.call('GetDataAction', 'event'));
  assert.equal(funcID, 'onNetworkChanged');
  assert.ok(data === 0 || data === 1);
  assert.equal(await user.call('GetDataAction', 'event'), '');
});

test('a failed ClientInit can be repeated, and one after a success does nothing', async (t) => {
  const user = (await World.start(t)).user();
  const failure = { code: -1, desc: 'loginKey error' };

  // A file in the place of the data folder: no key store can be made there.
  const blocker = user.sdkDir;
  fs.writeFileSync(blocker, '');
  assert.deepEqual(await user.tryInit(), { code: 10000003, desc: 'loginKey error' });
  assert.deepEqual(await user.tryInit('no object'), failure);
  assert.equal((await user.cmd('initDB')).desc, 'SDK Need Init');

  fs.rmSync(blocker);
  assert.deepEqual(await user.tryInit(), INIT_OK);
  assert.deepEqual(await user.tryInit('no object'), INIT_OK);
  await user.ok('initDB', { secret: 'not for the log' });

  await user.stop();
  assert.match(user.logs(), /InitSDK ok\.[^]*command 0, jsParam: initDB\n[^]*command 0, result: 0\n/);
  for (const secret of ['not for the log', user.config.key.login]) {
    assert.ok(!(user.logs() + user.output()).includes(secret), secret);
  }
});

test('a wrong login key is refused and leaves the stores intact', async (t) => {
  const user = await (await World.start(t)).initialised();
  const key = await user.ok('getVkmCommonKey');
  await user.stop();
  const stores = storesOf(user);

  user.start();
  const { code, desc } = await user.tryInit({ ...user.config, key: { login: 'a wrong key' } });
  assert.ok(code > 0);
  assert.equal(desc, 'loginKey error');
  assert.deepEqual(storesOf(user), stores);

  await user.init();
  assert.deepEqual(await user.ok('getVkmCommonKey'), key);
});

test('malformed, deep and huge envelopes are answered', async (t) => {
  const user = await (await World.start(t)).initialised();
  const error = (code, desc) => `{\n\t"code" : ${code},\n\t"desc" : "${desc}"\n}\n`;
  const deep = '['.repeat(1_000_000);
  const envelope = (funcID, param) => JSON.stringify({ funcID, param });

  for (const [text, answer] of [
    ['', 'parse json failed'],
    ['[]', 'parse json failed'],
    [`{"funcID":"initDB","param":{"a":${deep}`, 'parse json failed'],
    [envelope('initDB', `{"a":${deep}`), error(9, 'parse json failed')],
    [envelope('initDB', [1]), error(-1, 'InVaild Json')],
    [envelope('initDB', { quarid: 'x'.repeat(20_000_000) }), error(0, '')],
    [envelope('InitDB', {}), error(-1, 'Cannot Find Function')],
    [envelope('event'), error(-1, 'InVaild Json')],
    [envelope('event', {}), ''],
    [envelope('login', { quarid: 5 }), error(-1, 'quarid is empty')],
    [envelope('syncQuaridInfo', { loginType: 4 }), error(3, 'login type is invalid')],
  ]) {
    assert.equal(await user.call('GetDataAction', text), answer, text.slice(0, 60));
  }
  assert.deepEqual(await user.cmd('setForegroundType', { isForeground: 2 }), { code: 0, data: true });
});
