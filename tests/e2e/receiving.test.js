'use strict';
// Each received message reaches the app once, whichever way it is stored first, and only once it
// is stored.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { announcedIds, announcedSoFar, fetchedMessages } = require('./support/announced');
const { messageRows, page, say, unreadOf } = require('./support/chat');
const { Group } = require('./support/groups');
const { loggedInOnSmallDisk } = require('./support/smalldisk');
const { post } = require('./support/topics');
const { killDuring, randomSource } = require('./support/kills');
const { sanitizer } = require('./support/sanitizers');
const { isSuccess } = require('./support/user');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const PULL = { space: 3, command: 9 };
const BACKLOG = 60;

/** The ids of the messages from `peer` that `user` has heard of, as often as it has heard. */
const announced = (user, peer) => announcedSoFar(user, { from: peer.address });

// In a single chat the server's unread counts know no session yet; in a group they do.
for (const kind of ['single', 'c', 'n']) {
  test(`a chat opened while the backlog is pulled announces each message once, and counts it (${kind})`, async (t) => {
    const world = await World.start(t);
    const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
    let peer = bob;
    let speak = (text) => say(bob, ann, text);
    if (kind !== 'single') {
      const group = await Group.create(world, kind, bob);
      await group.admit(ann);
      [peer, speak] = [group, async (text) => (await group.say(bob, text)).msgId];
    }
    await ann.stop();
    const sent = [];
    for (let i = 0; i < BACKLOG; i++) sent.push(await speak(`while away ${i}`));

    // The window opens, and pages, before the pull of the backlog comes back.
    const pull = { ...PULL, sender: ann.address };
    await ann.restart();
    await world.service.call('gateway.fault', { kind: 'hold', match: pull });
    await world.service.call('gateway.frames.clear');
    await ann.ok('login', { quarid: ann.address });
    await world.service.call('gateway.frames.wait', pull);
    await page(ann, peer, { pageSize: 20 });
    await world.service.call('gateway.release');
    await ann.waitForEvent('onSyncQuaridInfo', { SyncInfoType: 5 });
    await page(ann, peer, { pageSize: 20 });
    await waitUntil(
      async () => new Set(await announced(ann, bob)).size === BACKLOG,
      'every message announced',
    );
    const heard = await announced(ann, bob);
    assert.deepEqual([...heard].sort(), [...sent].sort());
    assert.equal(await unreadOf(ann, peer), BACKLOG);
  });
}

// A pull whose middle page never comes goes on behind it: what the later pages bring, a revoke of an
// earlier message and a clear on another device among it, is not held back until the next login,
// and that login fills the hole without announcing anything twice. The clear still covers the texts
// of the hole, which came before it.
test('a pull page that never comes holds back none of the pages behind it', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const laptop = await world.secondDevice(bob);
  await laptop.login();
  await bob.stop();
  // Three pages: the pull takes a hundred events at a time.
  const sent = [];
  for (let i = 0; i < 230; ++i) sent.push(await say(ann, bob, `text ${i}`));
  const revoked = sent[5];
  await ann.ok('revokeMessage', { sessionId: ann.sessionWith(bob), msgId: revoked });
  await laptop.waitForEvent('onRecvMsg', { msgId: sent.at(-1) });
  await laptop.ok('clearUnreadCount', { sessionId: laptop.sessionWith(ann) });
  for (const text of ['after the clear', 'after the clear, again']) sent.push(await say(ann, bob, text));
  const middle = { ...PULL, sender: bob.address, json: { query: { eventSeqId: 100 } } };
  await world.service.call('gateway.fault', { kind: 'drop', match: middle });

  const missing = () => {
    const stored = new Set(messageRows(bob).map(({ msgId }) => msgId));
    return sent.filter((msgId) => !stored.has(msgId));
  };
  const heard = [];
  const login = async () => {
    bob.start();
    await bob.init();
    await bob.ok('login', { quarid: bob.address });
    // The dropped page costs a request's whole time-out.
    await bob.waitForEvent('onSyncQuaridInfo', { SyncInfoType: 5 }, 120_000);
    await waitUntil(() => bob.query('select count(*) as n from Unannounced')[0].n === 0, 'had all');
    heard.push(...(await announced(bob, ann)));
  };
  await login();
  const hole = new Set(sent.slice(100, 200));
  assert.deepEqual(missing().filter((msgId) => !hole.has(msgId)), [], 'only the hole is missing');
  const stateOf = (msgId) => messageRows(bob, `msgId = '${msgId}'`)[0]?.aliveStatus;
  assert.equal(stateOf(revoked), 1);

  await bob.stop();
  await login();
  assert.deepEqual(missing(), []);
  assert.equal(stateOf(revoked), 1);
  assert.deepEqual([...heard].sort(), [...sent].sort());
  assert.equal(await unreadOf(bob, ann), 2, 'unread after the clear');
});

test('what only the session list or a fetch by id brings is announced once', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const tablet = await world.secondDevice(ann);
  // An own message is not kept for the pulls of the other devices.
  const own = await say(ann, bob, 'sent from the desktop');
  await tablet.login();
  const { msgList } = await tablet.waitForEvent('onRecvOfflineMsgs');
  assert.deepEqual(msgList.map((text) => JSON.parse(text).msgId), [own]);

  await world.service.call('messages.options', { deliver: false });
  const missed = await say(bob, ann, 'never pushed');
  await tablet.ok('getMessage', { sessionId: tablet.sessionWith(bob), msgId: missed });
  const fetched = await tablet.waitForEvent('onRecvOfflineMsgs');
  assert.deepEqual(fetched.msgList.map((text) => JSON.parse(text).msgId), [missed]);
  await page(tablet, bob);
  assert.deepEqual(await announced(tablet, bob), [missed]);
  // A fetch brings history, which counts only once the server's count is taken.
  assert.equal(await unreadOf(tablet, bob), 0);
  await tablet.restart();
  await tablet.login();
  assert.equal(await unreadOf(tablet, bob), 1);
  assert.deepEqual(await announced(tablet, bob), []);
});

// The same event again, pushed and pulled, or stamped anew on the way: the message stays as it was
// announced.
test('a message that comes again with another number or time is not announced again', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const msgId = await say(ann, bob, 'once');
  await bob.waitForEvent('onRecvMsg', { msgId });
  const copies = await world.service.call('messages.copies', { owner: bob.address, peer: ann.address });
  const { from, to, seqId, timestamp, message } = copies.find((copy) => copy.msgId === msgId);
  const again = { eventType: 0, from, to, msgId, message };
  const events = [
    { ...again, seqId, timestamp },
    { ...again, seqId, timestamp: timestamp + 60_000 },
    { ...again, seqId: seqId + 1, timestamp },
  ];
  await world.service.call('events.publish', { address: bob.address, events });
  const behind = await say(ann, bob, 'behind them');
  await bob.waitForEvent('onRecvMsg', { msgId: behind });
  assert.deepEqual(await announced(bob, ann), [msgId, behind]);
});

// An own message that a fetch stored first on another device of its sender was announced by it; its
// gateway copy, late and stamped anew, tells that device nothing new.
test('an own message that another device paged in first is not announced again by its copy', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const laptop = await world.secondDevice(ann);
  const msgId = await say(ann, bob, 'from the phone');
  await laptop.login();
  await laptop.cmd('getMessageList', { sessionId: ann.sessionWith(bob), pageSize: 20 });
  const copies = await world.service.call('messages.copies', { owner: ann.address, peer: bob.address });
  const { from, to, seqId, timestamp, message } = copies.find((copy) => copy.msgId === msgId);
  const late = { eventType: 0, from, to, msgId, message, seqId, timestamp: timestamp + 60_000 };
  await world.service.call('events.publish', { address: ann.address, events: [late] });
  const behind = await say(bob, ann, 'behind it');
  await laptop.waitForEvent('onRecvMsg', { msgId: behind });
  const pushed = await laptop.eventsSoFar('onRecvMsg', { msgId });
  const paged = fetchedMessages(laptop, { msgId });
  assert.deepEqual([pushed.length, paged.length], [0, 1]);
});

// A kill at a random moment of a burst finds the newest message stored, announced, or neither.
const KILL_ROUNDS = sanitizer ? 3 : 12;

test('a message stored just before a kill is announced after the restart, once', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  // What the app heard, from the events that reached this side; a dead process drains no more.
  const heardBefore = [];
  const heardNow = () => announcedIds(bob, { from: ann.address });
  const heard = () => [...heardBefore, ...heardNow()];
  const stored = () => messageRows(bob, `"from" = '${ann.address}'`).map(({ msgId }) => msgId);
  const restart = async () => {
    heardBefore.push(...heardNow());
    bob.start();
    await bob.init();
    await bob.login();
  };

  // The app has not polled for the event yet when the process dies.
  await bob.run((host) => host.stopPolling());
  const unheard = await say(ann, bob, 'stored, then the process died');
  await waitUntil(() => stored().includes(unheard), 'stored');
  await bob.kill();
  await restart();
  await waitUntil(() => heard().includes(unheard), 'announced after the restart');

  const random = randomSource(process.env.LVRX_SEED ?? 'announcements');
  for (let round = 0; round < KILL_ROUNDS; round++) {
    const burst = (async () => {
      for (let i = 0; i < 8; i++) await say(ann, bob, `round ${round}, ${i}`);
    })();
    await killDuring(bob, 'getTotalUnreadCount', { quarid: bob.address }, random() * 40);
    await burst;
    await restart();
  }
  await waitUntil(() => stored().length === 1 + 8 * KILL_ROUNDS, 'every message stored');
  await waitUntil(() => stored().every((msgId) => heard().includes(msgId)), 'all announced').catch(
    () => assert.deepEqual(stored().filter((msgId) => !heard().includes(msgId)), [], 'never announced'),
  );
  const twice = heard().filter((msgId, index, all) => all.indexOf(msgId) !== index);
  assert.deepEqual(twice, [], 'announced twice');
});

const NOT_STORED = 10010;
const PINNED = 0x10;

test('on a full disk nothing is announced unless stored, and no command claims a write it lost', async (t) => {
  const world = await World.start(t);
  const { disk, user: ann, peer: bob, skipped } = await loggedInOnSmallDisk(t, world, 'ann@one.test', 'bob@one.test');
  if (skipped) return t.skip(skipped);
  const sessionId = ann.sessionWith(bob);
  const kept = await say(bob, ann, 'before the disk filled');
  await ann.waitForEvent('onRecvMsg', { msgId: kept });
  const topicId = await post(ann, 'plans', { to: [bob] });

  disk.fill();
  const lost = await say(bob, ann, 'while the disk was full');
  // Handled: either announced, or given up as not stored.
  await waitUntil(
    async () =>
      (await ann.eventsSoFar('onRecvMsg', { msgId: lost })).length > 0 ||
      ann.logs().includes(`could not store received msgId:${lost}`),
    'the push handled',
  );
  assert.deepEqual(await ann.eventsSoFar('onRecvMsg', { msgId: lost }), []);

  const topic = ann.sessionWith(topicId);
  const answers = {};
  for (const [name, params] of [
    ['setSessionTopStatus', { sessionId, isTop: 1 }],
    ['setSessionVIPStatus', { sessionId, isVIP: 1 }],
    ['clearUnreadCount', { sessionId }],
    ['setDraft', { sessionId, content: 'unsaved' }],
    ['setDraft', { sessionId: topic, content: 'unsaved' }],
    ['updateSessionExt', { sessionId, key: 'colour', val: 'red' }],
    ['updateSessionExtJson', { sessionId: topic, jsonExt: '{"colour":"red"}' }],
    ['deleteMessage', { sessionId, msgId: kept }],
  ]) {
    answers[`${name} ${params.sessionId}`] = await ann.cmd(name, params);
  }
  for (const [what, { code, desc }] of Object.entries(answers)) {
    assert.ok(!isSuccess(code) && desc, `${what} gave ${JSON.stringify(answers[what])}`);
  }
  for (const name of ['setSessionTopStatus', 'clearUnreadCount', 'deleteMessage']) {
    assert.equal(answers[`${name} ${sessionId}`].code, NOT_STORED, name);
  }
  // What was not written is not shown either.
  assert.equal((await ann.ok('getSession', { sessionId })).status & PINNED, 0);
  assert.equal(await unreadOf(ann, bob), 1);
  assert.equal((await ann.ok('getDraft', { sessionId })).content, '');

  disk.free();
  await waitUntil(async () => {
    await page(ann, bob);
    return (await announced(ann, bob)).includes(lost);
  }, 'the lost message announced');
  const heard = await announced(ann, bob);
  assert.deepEqual(heard.filter((msgId) => msgId === lost), [lost]);
  assert.equal(messageRows(ann, `msgId = '${lost}'`).length, 1);
});

test('a text whose note could not be forgotten on a full disk is not announced again after a restart', async (t) => {
  const world = await World.start(t);
  const { disk, user: bob, peer: ann, skipped } = await loggedInOnSmallDisk(t, world, 'bob@one.test', 'ann@one.test');
  if (skipped) return t.skip(skipped);
  const noted = () => bob.query('select msgId from Unannounced').map(({ msgId }) => msgId);

  // Stored and noted with room to spare; the app has its event, and the poll after it that forgets
  // the note, only once the disk is full.
  await bob.run((host) => host.stopPolling());
  const msgId = await say(ann, bob, 'announced on a full disk');
  await waitUntil(() => noted().includes(msgId), 'stored and noted');
  disk.fill();
  await bob.run((host) => host.startPolling());
  await bob.waitForEvent('onRecvMsg', { msgId });
  await new Promise((resolve) => setTimeout(resolve, 500)); // Some polls on the full disk.
  disk.free();
  await waitUntil(() => !noted().includes(msgId), 'the note forgotten once there was room');

  await bob.stop();
  bob.start();
  await bob.init();
  await bob.login();
  await new Promise((resolve) => setTimeout(resolve, 1000));
  assert.deepEqual(await announced(bob, ann), [], 'announced again after the restart');
});
