'use strict';
// What counts as unread in a session, and what as read, on each of a user's devices.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { page, reply, say, unreadOf } = require('./support/chat');
const { Group } = require('./support/groups');
const { World } = require('./support/world');

const unreadRows = async (user, sessionId, parentMsgId) =>
  (await user.ok('getSessionUnreadCount', { sessionId, parentMsgId })).unReadCount;

const lastRead = async (user, sessionId) =>
  (await user.ok('getLastReadMsgID', { sessionId })).lastReadMsgID;

test('own messages are never unread, whichever the chat', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const sessionId = ann.sessionWith(bob);

  await say(ann, bob, 'one');
  await say(ann, bob, 'two');
  await say(ann, bob, 'three');
  assert.deepEqual([await unreadRows(ann, sessionId), await unreadOf(ann, bob)], [0, 0]);

  // Bob's message opens a thread in which Ann answers twice.
  const parent = await say(bob, ann, 'a question');
  await ann.waitForEvent('onRecvMsg', { msgId: parent });
  await reply(ann, bob, parent, 'an answer');
  await reply(ann, bob, parent, 'another');
  assert.equal(await unreadRows(ann, sessionId, parent), 0);
  assert.equal(await unreadRows(ann, sessionId), await unreadOf(ann, bob));

  const group = await Group.create(world, 'd', ann);
  await group.admit(bob);
  assert.equal((await group.say(ann, 'to the group')).code, 0);
  assert.equal(await unreadRows(ann, ann.sessionWith(group)), 0);

  // Ann's own messages come before Bob's, which is what she read last.
  await ann.ok('clearUnreadCount', { sessionId });
  assert.equal(await lastRead(ann, sessionId), parent);
});

test('what another device read is read here too', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const tablet = await world.secondDevice(bob);
  await tablet.login();
  const sessionId = bob.sessionWith(ann);
  const msgIds = [];
  for (const text of ['one', 'two', 'three']) msgIds.push(await say(ann, bob, text));
  await Promise.all([bob, tablet].map((device) => device.waitForEvent('onRecvMsg', { msgId: msgIds[2] })));
  assert.equal(await unreadRows(bob, sessionId), 3);

  await tablet.ok('clearUnreadCount', { sessionId });
  await bob.waitForEvent('onSyncUnreadCount', { myQuarid: bob.address });
  assert.deepEqual([await unreadRows(bob, sessionId), await unreadOf(bob, ann)], [0, 0]);
  assert.equal(await lastRead(bob, sessionId), msgIds[2]);

  // A device that was away learns from its pull what another device read meanwhile.
  const later = [];
  for (const text of ['four', 'five', 'six']) later.push(await say(ann, bob, text));
  await Promise.all([bob, tablet].map((device) => device.waitForEvent('onRecvMsg', { msgId: later[2] })));
  await bob.stop();
  await tablet.ok('clearUnreadCount', { sessionId });
  await say(ann, bob, 'seven');
  bob.start();
  await bob.init();
  await bob.login();
  assert.deepEqual([await unreadRows(bob, sessionId), await unreadOf(bob, ann)], [1, 1]);
  assert.equal(await lastRead(bob, sessionId), later[2]);

  // The server's count names no message, so it marks none read: here it says 1 of the 3 that came
  // meanwhile, as it would if a read or a message crossed the count's answer. The count is the
  // rows that count: a server's count below them takes none away.
  await bob.stop();
  for (const text of ['eight', 'nine']) await say(ann, bob, text);
  const counted = { code: 200, data: [{ from: ann.address, unread: 1 }] };
  await world.service.call('gateway.fault', { kind: 'answer', match: { space: 3, command: 2 }, times: -1, payload: counted });
  bob.start();
  await bob.init();
  await bob.login();
  assert.deepEqual([await unreadRows(bob, sessionId), await unreadOf(bob, ann)], [3, 3]);
  assert.equal(await lastRead(bob, sessionId), later[2]);
});

const PULL = { space: 3, command: 9 };
// The events of some time ago are no longer kept for pulls.
const pullsNothing = (world, user) =>
  world.service.call('gateway.fault', {
    kind: 'answer',
    match: { ...PULL, sender: user.address },
    times: 1,
    payload: { code: 200, data: { events: [], lastEventSeqId: 0, maxEventSeqId: 0 } },
  });

test('what the server counted, or left out as read, pages bring without counting it again', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const read = [];
  for (const text of ['one', 'two', 'three']) read.push(await say(bob, ann, text));
  await ann.waitForEvent('onRecvMsg', { msgId: read[2] });
  await ann.ok('clearUnreadCount', { sessionId: ann.sessionWith(bob) });

  // A new device: of what another device read, only the session list and pages bring anything.
  const desktop = await world.secondDevice(ann);
  await pullsNothing(world, ann);
  await desktop.login();
  const sessionId = desktop.sessionWith(bob);
  assert.deepEqual([await unreadRows(desktop, sessionId), await unreadOf(desktop, bob)], [0, 0]);
  assert.equal(await lastRead(desktop, sessionId), read[2]);
  assert.equal((await page(desktop, bob)).length, 3);
  assert.deepEqual([await unreadRows(desktop, sessionId), await unreadOf(desktop, bob)], [0, 0]);

  // The device comes back after 30 more, which nobody read; a page brings 20 of them.
  await desktop.stop();
  for (let i = 0; i < 30; i++) await say(bob, ann, `later ${i}`);
  desktop.start();
  await desktop.init();
  await pullsNothing(world, ann);
  await desktop.login();
  assert.equal(await unreadOf(desktop, bob), 30);
  assert.equal((await page(desktop, bob, { pageSize: 20 })).length, 20);
  assert.equal(await unreadOf(desktop, bob), 30);
  assert.ok((await unreadRows(desktop, sessionId)) <= 30);
});

test('an unread message deleted here stays uncounted after a login, though the server still counts it', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  // A delete in a D-group stays on the device that made it.
  const group = await Group.create(world, 'd', ann);
  await group.admit(bob);
  const { msgId: first } = await group.say(ann, 'one');
  const { msgId: second } = await group.say(ann, 'two');
  await bob.waitForEvent('onRecvMsg', { msgId: second });
  await bob.ok('deleteMessage', { sessionId: bob.sessionWith(group), msgId: first });
  assert.deepEqual([await unreadRows(bob, bob.sessionWith(group)), await unreadOf(bob, group)], [1, 1]);

  await bob.restart();
  await bob.login();
  assert.deepEqual([await unreadRows(bob, bob.sessionWith(group)), await unreadOf(bob, group)], [1, 1]);
});
