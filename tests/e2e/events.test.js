'use strict';
// Pushed and pulled events on their way through the engine.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { Group } = require('./support/groups');
const { World } = require('./support/world');

const CONTACT_LIST = { space: 5, command: 3 };
const MESSAGES_BY_ID = { space: 1, command: 0x1009 };

async function send(from, to, text) {
  const message = { from: from.address, to: to.address, chatType: 0, msgType: 0, bodyType: 1 };
  const { msgId } = await from.cmd('createMessage', { ...message, content: { text } });
  await from.ok('sendMessage', { msgId, sessionId: from.sessionWith(to) });
  return msgId;
}

test('250 offline messages and a push during the login each arrive once', async (t) => {
  const world = await World.start(t);
  const [ann] = await world.loggedIn('ann@one.test');
  const bob = await world.initialised('bob@one.test');
  await bob.register();
  const offline = [];
  for (let i = 0; i < 250; i++) offline.push(await send(ann, bob, `offline ${i}`));

  // The sync is held up before its pull until the push has arrived.
  await world.service.call('gateway.fault', { kind: 'hold', match: CONTACT_LIST });
  const loggedIn = bob.login();
  await world.service.call('gateway.frames.wait', { ...CONTACT_LIST, sender: bob.address });
  const pushed = await send(ann, bob, 'pushed');
  await bob.waitForEvent('onRecvMsg', { msgId: pushed });
  await world.service.call('gateway.release');
  await loggedIn;

  for (const msgId of offline) await bob.waitForEvent('onRecvMsg', { msgId });
  assert.equal((await bob.eventsSoFar('onRecvMsg', { bodyType: 1 })).length, 251);
});

test('offline messages survive a reconnect of an account that a request logged in', async (t) => {
  const world = await World.start(t);
  const { service } = world;
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  await bob.restart();
  await Group.create(world, 'c', bob); // Its request logs in.
  await bob.waitForEvent('onSyncQuaridInfo', { SyncInfoType: 5 });

  // One event goes unpushed, and a push overtakes the pull that follows the reconnect.
  const missed = { eventType: 0, from: ann.address, to: bob.address, msgId: 'missed' };
  await service.call('events.publish', { address: bob.address, events: [missed], push: false });
  await service.call('gateway.frames.clear');
  const contactList = { ...CONTACT_LIST, sender: bob.address };
  await service.call('gateway.fault', { kind: 'hold', match: contactList });
  await service.call('gateway.close');
  for (const { address: sender } of [ann, bob]) {
    await service.call('gateway.frames.wait', { ...CONTACT_LIST, sender });
  }
  await bob.waitForEvent('onRecvMsg', { msgId: await send(ann, bob, 'pushed') });
  await service.call('gateway.release');
  await bob.waitForEvent('onSyncQuaridInfo', { SyncInfoType: 5 });

  const asked = await service.call('gateway.frames', { ...MESSAGES_BY_ID, sender: bob.address });
  assert.ok(asked.some(({ text }) => text.includes('missed')));
});

test('200 pushes whose handlers wait for replies are handled in order', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');

  // An event without its message makes the handler ask for it.
  const msgIds = Array.from({ length: 200 }, (_, i) => `announced-${i}-`);
  const events = msgIds.map((msgId) => ({ eventType: 0, from: ann.address, to: bob.address, msgId }));
  await world.service.call('events.publish', { address: bob.address, events });
  await bob.waitForEvent('onRecvMsg', { msgId: await send(ann, bob, 'last') });

  const asked = await world.service.call('gateway.frames', MESSAGES_BY_ID);
  assert.deepEqual(
    asked.map(({ text }) => text.match(/announced-\d+-/)[0]),
    msgIds,
  );
  await bob.stop();
  assert.doesNotMatch(bob.logs(), /wait server timeout/);
});

test('a sync also pulls the events of the gateways at which the account has groups', async (t) => {
  const world = await World.start(t);
  const { service } = world;
  const [ann] = await world.loggedIn('ann@one.test');
  const { address: quarid } = ann;
  const { gateway2 } = service.endpoints;
  const value = JSON.stringify({ [gateway2]: [ann.sessionWith('d.team@two.test')] });
  await ann.ok('uploadPrivateSetting', { quarid, key: 'pollingDomains', value });
  const events = [{ eventType: 1 }, { eventType: 1 }];
  await service.call('events.publish', { address: quarid, events, gateway: 'gateway2', push: false });

  await ann.ok('syncQuaridInfo', { quarid });
  await service.call('gateway.frames.wait', { gateway: 'gateway2', space: 3, command: 10 });
  const sql = `SELECT lastSeqId FROM QURID_DOMAIN_EVENT WHERE domain = '${gateway2}'`;
  assert.deepEqual(ann.query(sql), [{ lastSeqId: 2 }]);
});
