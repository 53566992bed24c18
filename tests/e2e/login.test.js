'use strict';
// From registration to the end of the initial sync, and back out.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { SYNC_REPORTS } = require('./support/user');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const LOGIN = { space: 0, command: 101 };
const LOGOUT = { space: 0, command: 102 };

const reportsOf = async (user) =>
  (await user.eventsSoFar('onSyncQuaridInfo')).map(({ SyncInfoType, code }) => [SyncInfoType, code]);
const accountsOf = (user) => user.query('SELECT quarid FROM UserQuarid', 'quarid.db');

test('a fresh installation registers, logs in and syncs, later also without the router', async (t) => {
  const world = await World.start(t);
  const { service } = world;
  // The root document must not be there yet when the sync first needs it.
  await service.call('http.fault', { kind: 'hold', match: { path: '/router/0' } });
  const ann = await world.initialised();
  await ann.register();

  const answer = await ann.cmd('login', { quarid: ' Ann@One.test ' });
  assert.deepEqual(answer, { code: 200, desc: 'login success' });
  await ann.waitForEvent('onLoginResp', { quarid: ann.address, code: 200, lastInitialTime: 0 });
  await service.call('http.release');
  await ann.waitForEvent('onSyncQuaridInfo', { SyncInfoType: 5, desc: 'sync quarid complete' });
  assert.deepEqual(
    await reportsOf(ann),
    SYNC_REPORTS.map((step) => [step, 0]),
  );
  assert.deepEqual(await service.call('gateway.frames', { verified: false, space: 3 }), []);

  for (const path of ['/router*', '/domains/*', '/publish/*']) {
    await service.call('http.fault', { kind: 'refuse', match: { path }, times: -1 });
  }
  await ann.restart();
  await ann.login();
  assert.ok((await ann.waitForEvent('onLoginResp')).lastInitialTime > 0);
});

test('an unknown domain, a refused login and a failing domain list give their codes', async (t) => {
  const world = await World.start(t);
  const ann = await world.initialised();
  const stranger = { quarid: 'ann@nowhere.example' };
  assert.deepEqual(await ann.cmd('registerQuarid', stranger), { code: 14, desc: 'dns error' });
  assert.deepEqual(await ann.cmd('login', stranger), {
    code: 14,
    desc: 'target address is null: no gateway is known for ann@nowhere.example',
  });

  await ann.register();
  await world.service.call('gateway.fault', { kind: 'answer', match: LOGIN, code: 403 });
  assert.equal((await ann.cmd('login', { quarid: ann.address })).code, 403);
  await ann.waitForEvent('onLoginResp', { code: 403 });

  const match = { path: '/domain/domain/commonList' };
  await world.service.call('http.fault', { kind: 'answer', match, body: '{"code":500}' });
  await ann.ok('login', { quarid: ann.address });
  await ann.waitForEvent('onSyncQuaridInfo', { SyncInfoType: 5 });
  assert.deepEqual(await reportsOf(ann), [
    [1, 500],
    [5, 500],
  ]);

  await ann.ok('syncQuaridInfo', { quarid: ann.address, loginType: 2 });
  assert.deepEqual((await reportsOf(ann)).at(-1), [5, 0]);
});

test('the first sync lists the N-group sessions, or says which group service is missing', async (t) => {
  const world = await World.start(t);
  await world.service.call('groups.open', { domain: 'one.test' });
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@two.test');
  const ngroupSessions = ({ address }) =>
    ({ space: 1, command: 0x3000, sender: address, json: { type: 'B12C' } });
  await world.service.call('gateway.frames.wait', ngroupSessions(ann));
  assert.deepEqual(await world.service.call('gateway.frames', ngroupSessions(bob)), []);

  const errors = (user) => user.logs().split('\n').filter((line) => / ERROR /.test(line));
  assert.deepEqual(errors(ann), []);
  // The sync goes on without the list, which two.test does not serve, and the log says why.
  assert.deepEqual(await reportsOf(bob), SYNC_REPORTS.map((step) => [step, 0]));
  const failure =
    '[TError] code: 3 desc:failed to encode data: no public key is known for a.group@two.test';
  assert.ok(bob.logs().includes(`end sync session list with chatType: 5 error: ${failure}\n`));
});

test('only a logout that the gateway confirms deletes the account and its key', async (t) => {
  const world = await World.start(t);
  const [ann] = await world.loggedIn('ann@one.test');
  const stores = ann.keyStoreFiles();

  await world.service.call('gateway.fault', { kind: 'refuse', match: LOGOUT });
  assert.equal((await ann.cmd('logout', { quarid: ann.address })).code, 456);
  await ann.waitForEvent('onLogoutResp', { code: 456 });
  assert.deepEqual(ann.keyStoreFiles(), stores);

  // The refusal closed the connection. A login before the engine is back answers 13 at once, so
  // wait for the login that the engine sends of itself when it has reconnected.
  const logins = async () => (await world.service.call('gateway.frames', LOGIN)).length;
  await waitUntil(async () => (await logins()) >= 2, 'the login after the reconnect');
  await ann.login();
  await ann.ok('logout', { quarid: ' Ann@One.test ' }); // As it was written at the login.
  await ann.waitForEvent('onLogoutResp');
  assert.deepEqual(accountsOf(ann), []);
  assert.equal(ann.keyStoreFiles().length, stores.length - 1);
});

test('a sync that outlives the logout does not bring the account back', async (t) => {
  const world = await World.start(t);
  const ann = await world.initialised();
  await ann.register();
  const match = { path: '/domain/domain/commonList' };
  await world.service.call('http.fault', { kind: 'hold', match });
  await ann.ok('login', { quarid: ann.address });
  await ann.ok('logout', { quarid: ann.address });
  const stores = ann.keyStoreFiles();

  await world.service.call('http.fault.clear');
  await world.service.call('http.release');
  await ann.waitForEvent('onSyncQuaridInfo', { SyncInfoType: 5 });
  assert.deepEqual(ann.keyStoreFiles(), stores);
  assert.deepEqual(accountsOf(ann), []);
  assert.equal((await world.service.call('gateway.frames', LOGIN)).length, 1);
});
