'use strict';
// What a login or a push could not bring or keep, the engine fetches again by itself, within the
// same login, and announces once: the app need not open a chat nor log in again for it.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { announcedSoFar } = require('./support/announced');
const { messageRows, say } = require('./support/chat');
const { Group } = require('./support/groups');
const { loggedInOnSmallDisk } = require('./support/smalldisk');
const { isSuccess } = require('./support/user');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const PULL = { space: 3, command: 9 };
const COMPLETE = 5;
// A page that never comes costs a request's whole time-out.
const PATIENCE_MS = 150_000;

/** Every count that the device keeps of its chat with `peer`. */
async function countsOf(device, peer) {
  const sessionId = device.sessionWith(peer);
  const { sessionList = [] } = await device.cmd('getSessionList', { quarid: device.address });
  return {
    listed: sessionList.find((session) => session.sessionId === sessionId)?.unreadCount,
    unread: (await device.ok('getUnreadCount', { sessionId })).unreadCount,
    session: (await device.cmd('getSessionUnreadCount', { sessionId })).unReadCount,
  };
}

test('a pull page that never comes is fetched again within the login, which is incomplete until then', async (t) => {
  const world = await World.start(t);
  const [ann, eve, bob] = await world.loggedIn('ann@one.test', 'eve@one.test', 'bob@one.test');
  await bob.stop();
  // Three pages of a hundred events, the texts of both peers in each.
  const record = new Map([
    [ann, []],
    [eve, []],
  ]);
  for (let i = 0; i < 210; ++i) {
    const peer = i % 7 < 5 ? ann : eve;
    record.get(peer).push(await say(peer, bob, `text ${i}`));
  }
  const revoked = [record.get(ann)[3], record.get(eve)[40]];
  for (const [peer, msgId] of [ann, eve].map((peer, i) => [peer, revoked[i]])) {
    await peer.ok('revokeMessage', { sessionId: peer.sessionWith(bob), msgId });
  }
  const middle = { ...PULL, sender: bob.address, json: { query: { eventSeqId: 100 } } };
  await world.service.call('gateway.fault', { kind: 'drop', match: middle });

  bob.start();
  await bob.init();
  await bob.ok('login', { quarid: bob.address });
  const first = await bob.waitForEvent('onSyncQuaridInfo', { SyncInfoType: COMPLETE }, PATIENCE_MS);
  const { code, desc } = first;
  assert.deepEqual({ code, desc }, { code: 5, desc: 'history incomplete, fetching the rest' });
  assert.ok(!isSuccess(code));
  const filled = await bob.waitForEvent('onSyncQuaridInfo', { SyncInfoType: COMPLETE }, PATIENCE_MS);
  assert.equal(filled.code, 0, JSON.stringify(filled));

  // Told once the hole is filled.
  const sent = [...record.values()].flat();
  const stored = new Set(messageRows(bob).map(({ msgId }) => msgId));
  assert.deepEqual(sent.filter((msgId) => !stored.has(msgId)), [], 'every text stored');
  await waitUntil(() => bob.query('select count(*) as n from Unannounced')[0].n === 0, 'all told');
  for (const [peer, texts] of record) {
    const heard = await announcedSoFar(bob, { from: peer.address });
    assert.deepEqual([...heard].sort(), [...texts].sort(), `each text of ${peer.address} told once`);
    // Each peer took one of its texts back.
    const unread = texts.length - 1;
    assert.deepEqual(await countsOf(bob, peer), { listed: unread, unread, session: unread });
  }
  const state = messageRows(bob, `msgId in ('${revoked.join("','")}')`);
  assert.deepEqual(state.map(({ aliveStatus }) => aliveStatus), [1, 1], 'revoked');
  assert.equal(bob.events.named('onSyncQuaridInfo', { SyncInfoType: COMPLETE }).length, 2);
});

// Nothing opens the chats, nothing logs in again: space that comes back is enough.
test('texts that a full disk kept out are fetched, stored and told once when space is back', async (t) => {
  const world = await World.start(t);
  const { disk, user: ann, peer: bob, skipped } = await loggedInOnSmallDisk(t, world, 'ann@one.test', 'bob@one.test');
  if (skipped) return t.skip(skipped);
  const group = await Group.create(world, 'c', bob);
  await group.admit(ann);
  const chats = [
    { peer: bob, say: (text) => say(bob, ann, text) },
    { peer: group, say: async (text) => (await group.say(bob, text)).msgId },
  ];
  const record = new Map(chats.map(({ peer }) => [peer, []]));
  for (const chat of chats) {
    const msgId = await chat.say('before the disk filled');
    await ann.waitForEvent('onRecvMsg', { msgId });
    record.get(chat.peer).push(msgId);
  }

  disk.fill();
  const lost = [];
  for (const chat of chats) {
    const msgId = await chat.say('while the disk was full');
    await waitUntil(() => ann.logs().includes(`could not store received msgId:${msgId}`), 'lost');
    record.get(chat.peer).push(msgId);
    lost.push(msgId);
  }
  disk.free();

  const stored = () => new Set(messageRows(ann).map(({ msgId }) => msgId));
  await waitUntil(() => lost.every((msgId) => stored().has(msgId)), 'the lost texts stored');
  for (const [peer, texts] of record) {
    const told = () => announcedSoFar(ann, { from: bob.address, sessionId: ann.sessionWith(peer) });
    await waitUntil(async () => (await told()).length >= texts.length, 'told');
    const heard = await told();
    assert.deepEqual([...heard].sort(), [...texts].sort(), 'each told once');
    const unread = texts.length;
    assert.deepEqual(await countsOf(ann, peer), { listed: unread, unread, session: unread });
  }
});
