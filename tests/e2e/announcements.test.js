'use strict';
// Every record that the engine stores for the app reaches it, whatever moment kills the process:
// once, or twice where the kill came after the app had an event and before it polled again.

const assert = require('node:assert/strict');
const { randomUUID } = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { Journal, allHeard, announcedIds, fetchedMessages } = require('./support/announced');
const { messageRows, reply, say } = require('./support/chat');
const { Group } = require('./support/groups');
const { killSoon, randomSource } = require('./support/kills');
const { sanitizer } = require('./support/sanitizers');
const topics = require('./support/topics');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const ROUNDS = sanitizer ? 3 : 10;
const LISTED = 2; // Revoked and burned messages still show.

test('a kill at any moment announces each stored record at least once, at most twice', async (t) => {
  const world = await World.start(t);
  const [ann] = await world.loggedIn('ann@one.test');
  const journal = new Journal(path.join(world.folder, 'journal'));
  const bob = world.user('bob@one.test', { env: { LVRX_EVENT_JOURNAL: journal.file } });
  await bob.init();
  await bob.register();
  await bob.login();

  const group = await Group.create(world, 'c', ann);
  await group.admit(bob);
  // A member's arrival, as the gateway tells the group's members of it; bob's notice of it is kept.
  let arrivals = 0;
  const arrival = () => {
    const quarid = `member${++arrivals}@one.test`;
    const event = { eventType: 14, from: group.address, to: bob.address, groupQuarid: group.address };
    Object.assign(event, { quarid, name: `Member ${arrivals}`, xPacketId: randomUUID() });
    return world.service.call('events.publish', { address: bob.address, events: [event] });
  };
  // A change of the group's card that keeps its name: its notice is stored, and no group event
  // carries it.
  const cardChange = () => {
    const event = { eventType: 16, from: group.address, to: bob.address, groupQuarid: group.address };
    Object.assign(event, { groupName: 'Team', quarid: ann.address, adminName: 'Ann', xPacketId: randomUUID() });
    return world.service.call('events.publish', { address: bob.address, events: [event] });
  };
  // Bob adds a contact, which leaves a notice in its session; the kill may fall on the command.
  let contacts = 0;
  const contact = () =>
    bob
      .cmd('createContact', { myQuarid: bob.address, quarid: `friend${++contacts}@one.test`, type: 1, status: 1 })
      .catch(() => {});
  const parent = await say(ann, bob, 'a thread');
  const topicId = await topics.post(ann, 'plans', { to: [bob] });
  await bob.waitForEvent('onRecvNewTopicMessage', ({ message }) => message.msgId === topicId);
  await bob.waitForEvent('onRecvMsg', { msgId: parent });
  const records = () => [
    ...messageRows(bob, `aliveStatus <= ${LISTED}`).map(({ msgId }) => msgId),
    ...bob.query('select sessionId from Topic').map(({ sessionId }) => sessionId.split(':')[1]),
  ];
  const before = new Set(records());
  const stored = () => records().filter((id) => !before.has(id));
  const noted = () => bob.query('select count(*) as n from Unannounced')[0].n;
  await waitUntil(() => noted() === 0, 'the set-up announced');
  journal.endSegment();

  const random = randomSource(process.env.LVRX_SEED ?? 'every record');
  let sent = 0;
  for (let round = 0; round < ROUNDS; round++) {
    // Every other round the app stops polling first, so that all of it waits for the next login,
    // whose announce of it the next kill may fall into.
    if (round % 2 === 0) await bob.run((host) => host.stopPolling());
    const traffic = (async () => {
      for (let i = 0; i < 2; i++) {
        await say(ann, bob, `round ${round}.${i}`);
        await reply(ann, bob, parent, `reply ${round}.${i}`);
        await group.say(ann, `to the group ${round}.${i}`);
        await topics.post(ann, `topic ${round}.${i}`, { to: [bob] });
        await topics.reply(ann, topicId, `topic reply ${round}.${i}`);
        await arrival();
        await cardChange();
        sent += 7;
        await contact();
      }
    })();
    await killSoon(bob, random() * 300);
    await traffic;
    journal.endSegment({ killed: true });
    bob.start();
    await bob.init();
    await bob.login();
  }

  // The notices of bob's own contacts are as many as the kills let his commands finish.
  const fromAnn = () => stored().length - messageRows(bob, "sessionId like '%:friend%'").length;
  await waitUntil(() => fromAnn() >= sent, 'every record stored');
  const unheard = () => stored().filter((id) => !journal.announced.includes(id));
  await waitUntil(() => noted() === 0, 'nothing left noted').catch(() =>
    assert.deepEqual(unheard(), [], 'never announced'),
  );
  await bob.stop();
  journal.endSegment();
  assert.deepEqual(unheard(), [], 'never announced');
  const announced = journal.announced.filter((id) => stored().includes(id));
  const counts = new Map();
  for (const id of announced) counts.set(id, (counts.get(id) ?? 0) + 1);
  const twice = [...counts].filter(([, count]) => count > 1).map(([id]) => id);
  assert.deepEqual(
    twice.filter((id) => counts.get(id) > 2 || !journal.mayRepeat.has(id)),
    [],
    'announced twice with no kill between the event and the next poll, or more often',
  );
});

/**
 * How the device's announcements so far read each message: for a map of msgId to kind, the list
 * of [kind, "new" or "history" for each announcement, or "never"].
 */
function readings(device) {
  const seenAs = new Map();
  const add = (message, how) => seenAs.set(message.msgId, [...(seenAs.get(message.msgId) ?? []), how]);
  for (const message of device.events.named('onRecvMsg')) add(message, message.isOffline ? 'history' : 'new');
  for (const message of fetchedMessages(device)) add(message, 'history');
  return (ids) => [...ids].map(([msgId, kind]) => [kind, seenAs.get(msgId)?.join() ?? 'never']);
}

// A device that logs in for the first time gets what was said before as history, in every kind of
// chat; only what is said while it is there is new.
test('a new device reads the history that its first sync brings as history', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const chats = [{ kind: 'single', speak: (text) => say(ann, bob, text) }];
  for (const kind of ['c', 'n', 'd']) {
    const group = await Group.create(world, kind, ann, { id: `${kind}team` });
    await group.admit(bob);
    chats.push({ kind, speak: async (text) => (await group.say(ann, text)).msgId });
  }
  const history = new Map();
  for (const { kind, speak } of chats) history.set(await speak(`before the tablet, ${kind}`), kind);

  const tablet = await world.secondDevice(bob);
  await tablet.login();
  const news = new Map();
  for (const { kind, speak } of chats) news.set(await speak(`with the tablet, ${kind}`), kind);
  await waitUntil(async () => {
    const pushed = await tablet.eventsSoFar('onRecvMsg', ({ msgId }) => news.has(msgId));
    return pushed.length === news.size;
  }, 'the new messages pushed');

  const reading = readings(tablet);
  assert.deepEqual(reading(news), chats.map(({ kind }) => [kind, 'new']));
  for (const [kind, how] of reading(history)) assert.notEqual(how, 'new', `${kind}: ${how}`);
});

// A restore brings the keys back, and nothing of what the device announced: all it had reads as
// history, when the pull after the login brings it and when its pages do, back to the start.
test('a device restored from a backup reads what it had as history', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const chats = [{ kind: 'single', sessionId: bob.sessionWith(ann), speak: (text) => say(ann, bob, text) }];
  for (const kind of ['c', 'n', 'd']) {
    const group = await Group.create(world, kind, ann, { id: `${kind}team` });
    await group.admit(bob);
    chats.push({ kind, sessionId: bob.sessionWith(group), speak: async (text) => (await group.say(ann, text)).msgId });
  }
  const history = new Map();
  for (const { kind, speak } of chats) {
    for (let i = 0; i < 3; i++) history.set(await speak(`before the restore ${i}, ${kind}`), kind);
  }
  // A member who has just joined may fetch a text before its push comes, and hears it as history.
  await Promise.all([...history.keys()].map((msgId) => allHeard([bob], msgId)));

  const backUpPath = path.join(world.folder, 'backups');
  const pwd = 'the backup password';
  const { desc: filePath } = await bob.ok('backupVkm', { quarid: bob.address, pwd, backUpPath });
  await bob.stop();
  fs.rmSync(bob.sdkDir, { recursive: true });
  await bob.restart();
  await bob.ok('restoreVkm', { filePath, quarid: bob.address, pwd });
  await bob.login();
  const news = new Map();
  for (const { kind, speak } of chats) news.set(await speak(`after the restore, ${kind}`), kind);
  await Promise.all([...news.keys()].map((msgId) => bob.waitForEvent('onRecvMsg', { msgId })));
  for (const { sessionId } of chats) {
    for (const paged = new Set(); ; ) {
      const lastMsgId = [...paged].at(-1);
      const { msgList = [] } = await bob.cmd('getMessageList', { sessionId, pageSize: 2, lastMsgId });
      const ids = msgList.map((text) => JSON.parse(text).msgId).filter((id) => !paged.has(id));
      if (ids.length === 0) break;
      ids.reverse().forEach((id) => paged.add(id));
    }
  }

  await bob.eventsSoFar('onRecvMsg');
  const reading = readings(bob);
  assert.deepEqual(reading(news), chats.map(({ kind }) => [kind, 'new']));
  // Once, as history.
  assert.deepEqual(reading(history), [...history.values()].map((kind) => [kind, 'history']));
});

// What came while the device was away comes through the pull, and reads so whatever its kind.
test('what the pull after a login brings reads as offline, burned and mentioning messages too', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const groups = [];
  for (const kind of ['c', 'n']) {
    const group = await Group.create(world, kind, ann, { id: `${kind}team` });
    await group.admit(bob);
    groups.push(group);
  }
  const parents = [];
  for (const group of groups) parents.push((await group.say(ann, 'a thread')).msgId);
  await Promise.all(parents.map((msgId) => allHeard([bob], msgId)));
  await bob.stop();
  const away = [
    ['single', await say(ann, bob, 'plain')],
    ['burned after reading', await say(ann, bob, 'once', { msgType: 1 })],
  ];
  for (const [index, group] of groups.entries()) {
    const { kind } = group;
    away.push([`${kind}-group`, (await group.say(ann, 'to all')).msgId]);
    away.push([`${kind}-group mentioning`, (await group.say(ann, 'to bob', { atQuarids: bob.address })).msgId]);
    const reply = { from: ann.address, to: group.address, msgType: 0, bodyType: 1, parentMsgId: parents[index] };
    const { msgId } = await group.cmd(ann, 'createMessage', { ...reply, content: { text: 'a reply' } });
    await group.ok(ann, 'sendReplyMessage', { msgId });
    away.push([`${kind}-group reply`, msgId]);
  }
  bob.start();
  await bob.init();
  await bob.login();
  const reading = await Promise.all(
    away.map(async ([kind, msgId]) => [
      kind,
      await bob.waitForEvent('onRecvMsg', { msgId }, 10_000).then(
        ({ isOffline }) => isOffline,
        () => 'never',
      ),
    ]),
  );
  assert.deepEqual(reading, away.map(([kind]) => [kind, true]));
});

// Leaving a group erases its rows here; paging its history after a rejoin brings them back, but
// this device announced them before.
test('after a rejoin, paging the history back announces only what is new to the device', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const group = await Group.create(world, 'd', ann);
  await group.admit(bob);
  const heardBefore = [];
  const heard = () => [...heardBefore, ...announcedIds(bob)];
  const sent = [];
  const speak = async (text) => {
    const { msgId } = await group.say(ann, text);
    sent.push(msgId);
    return msgId;
  };
  for (let i = 0; i < 30; i++) await speak(`before the leave ${i}`);
  await waitUntil(() => sent.every((msgId) => heard().includes(msgId)), 'heard before the leave');

  await group.ok(bob, 'leaveGroup');
  await waitUntil(() => group.rows(bob, 'Session').length === 0, 'the group forgotten');
  await group.admit(bob);
  await speak('after the rejoin');
  await bob.stop();
  heardBefore.push(...heard());
  await speak('while the device was away');
  bob.start();
  await bob.init();
  await bob.login();
  await waitUntil(() => sent.every((msgId) => heard().includes(msgId)), 'all heard');
  // Back to the start, a page at a time.
  const paged = [];
  for (let lastMsgId; ; ) {
    const { msgList = [] } = await group.cmd(bob, 'getMessageList', { pageSize: 8, lastMsgId });
    const ids = msgList.map((text) => JSON.parse(text).msgId).filter((id) => !paged.includes(id));
    if (ids.length === 0) break;
    paged.push(...ids);
    lastMsgId = ids[0];
  }
  assert.deepEqual(paged.filter((msgId) => sent.includes(msgId)).sort(), [...sent].sort());
  const twice = heard().filter((msgId, index, all) => all.indexOf(msgId) !== index);
  assert.deepEqual(twice, [], 'announced again');
});
