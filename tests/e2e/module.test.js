'use strict';
// What the module's functions do before the engine is initialised.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { World } = require('./support/world');

test('the six functions take any value as text and answer without an engine', async (t) => {
  const user = (await World.start(t)).user();

  assert.deepEqual(await user.run(({ engine }) => Object.keys(engine)), [
    'GetDataAction',
    'TestDataAction',
    'ClientInit',
    'VkmInitialized',
    'SystemReset',
    'SetNetworkStatus',
  ]);
  assert.equal(await user.call('GetDataAction', 'version'), 'Apdater 1.0.0.022812');
  assert.equal(await user.call('TestDataAction', '你好 🙂\0cut'), '你好 🙂: 0');
  assert.equal(await user.call('TestDataAction', 42), '42: 1');
  assert.equal(await user.call('TestDataAction'), 'undefined: 2');
  await assert.rejects(
    user.run(({ engine }) => engine.TestDataAction(Symbol())),
    /TypeError/,
  );

  assert.equal(
    await user.call('GetDataAction', '{"funcID":"initDB"}'),
    '{\n\t"code" : -1,\n\t"desc" : "SDK Need Init"\n}\n',
  );
  assert.deepEqual(JSON.parse(await user.call('ClientInit', '{}')), {
    code: -1,
    desc: 'Sdk Init failed, params can\'t Less than 2',
  });
  assert.deepEqual(await user.tryInit([]), { code: -1, desc: 'loginKey error' });
  assert.deepEqual(await user.stop(), { code: 0, signal: null });
});

test('SystemReset makes the next VkmInitialized delete the key stores', async (t) => {
  const user = (await World.start(t)).user();
  const hasStores = async () => JSON.parse(await user.call('VkmInitialized', user.sdkDir)).return;
  const reset = async () => JSON.parse(await user.call('SystemReset', user.sdkDir));

  assert.deepEqual(await reset(), { code: 0, desc: '' });
  assert.equal(await hasStores(), 0);

  fs.mkdirSync(user.sdkDir);
  fs.writeFileSync(path.join(user.sdkDir, 'a.cfs'), '');
  assert.equal(await hasStores(), 1);

  assert.deepEqual(await reset(), { code: 0, desc: '' });
  assert.equal(user.keyStoreFiles().length, 1);
  assert.equal(await hasStores(), 0);
  assert.ok(!fs.existsSync(user.sdkDir));
});
