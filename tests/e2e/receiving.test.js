'use strict';
// Each received message reaches the app once, whichever way it is stored first, and only once it
// is stored.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { page, say, unreadOf } = require('./support/chat');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const PULL = { space: 3, command: 9 };
const BACKLOG = 60;

/** The ids of the messages from `peer` that `user` has heard of, as often as it has heard. */
async function announced(user, peer) {
  const from = peer.address;
  const pushed = await user.eventsSoFar('onRecvMsg', { from });
  const offline = user.events.named('onRecvOfflineMsgs').flatMap(({ msgList = [] }) => msgList);
  const brought = offline.map((text) => JSON.parse(text)).filter((message) => message.from === from);
  return [...pushed, ...brought].map(({ msgId }) => msgId);
}

test('a chat opened while the backlog is pulled announces each message once, and counts it', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  await ann.stop();
  const sent = [];
  for (let i = 0; i < BACKLOG; i++) sent.push(await say(bob, ann, `while away ${i}`));

  // The window opens, and pages, before the pull of the backlog comes back.
  await ann.restart();
  await world.service.call('gateway.fault', { kind: 'hold', match: { ...PULL, sender: ann.address } });
  await ann.ok('login', { quarid: ann.address });
  await world.service.call('gateway.frames.wait', { ...PULL, sender: ann.address });
  await page(ann, bob, { pageSize: 20 });
  await world.service.call('gateway.release');
  await waitUntil(async () => {
    await page(ann, bob, { pageSize: 20 });
    return new Set(await announced(ann, bob)).size === BACKLOG;
  }, "every message announced");

  await ann.waitForEvent('onSyncQuaridInfo', { SyncInfoType: 5 });
  const heard = await announced(ann, bob);
  assert.deepEqual([...heard].sort(), [...sent].sort());
  assert.equal(await unreadOf(ann, bob), BACKLOG);
});
