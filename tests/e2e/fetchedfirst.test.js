'use strict';
// A record that a device fetches before its event arrives is announced once: by the fetch, as
// history, and not again when the event then brings it.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { Journal, fetchedMessages } = require('./support/announced');
const { messageRows, say } = require('./support/chat');
const { Group } = require('./support/groups');
const topics = require('./support/topics');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const PULL = { space: 3, command: 9 };
// A pull takes its first page, then only the newest events; an event of no kind that the engine
// handles fills the log.
const [PULL_PAGE, PULL_GAP, UNHANDLED_EVENT] = [100, 300, 9999];

/** How often the device's app had the record, from its journal; the device has ended. */
function timesHad(device, id) {
  device.journal.endSegment();
  return device.journal.announced.filter((each) => each === id).length;
}

const isMessage = (device, msgId) => messageRows(device, `msgId = '${msgId}'`).length === 1;
const isTopic = (device, topicId) => topics.topicRow(device, topicId, 'sessionId') !== undefined;

// Each way stores the record on a device while the pull of the events that it missed is held:
// `away` makes the record while the devices are off, `fetch` makes each device store it.
const WAYS = [
  ...['c', 'd', 'n'].map((kind) => ({
    name: `a ${kind}-group's message fetched by getMessage`,
    setUp: (world, ann, devices) => groupOf(world, kind, ann, devices),
    away: async ({ group, ann }) => (await group.say(ann, 'fetched by id')).msgId,
    fetch: ({ group }, devices, msgId) =>
      Promise.all(devices.map((device) => group.ok(device, 'getMessage', { msgId }))),
  })),
  {
    name: "a group message fetched as a reply's parent",
    setUp: (world, ann, devices) => groupOf(world, 'c', ann, devices),
    away: async ({ group, ann }) => (await group.say(ann, 'the parent')).msgId,
    fetch: async ({ group, ann }, devices, msgId) => {
      const { msgId: reply } = await group.say(ann, 'the reply', { parentMsgId: msgId });
      await Promise.all(devices.map((device) => device.waitForEvent('onRecvMsg', { msgId: reply })));
    },
  },
  {
    name: 'a group message fetched as the one stuck on top',
    setUp: (world, ann, devices) => groupOf(world, 'c', ann, devices),
    away: async ({ group, ann }) => (await group.say(ann, 'stuck on top')).msgId,
    fetch: async ({ group, ann }, devices, msgId) => {
      await group.ok(ann, 'stickTopMsg', { msgId, isTop: 1 });
      const stuck = { isSticked: true, message: { msgId } };
      await Promise.all(devices.map((device) => device.waitForEvent('onMsgSticked', stuck)));
    },
  },
  {
    name: 'a topic fetched by a page of topics',
    setUp: (world, ann) => ({ ann }),
    away: ({ ann }, devices) => topics.post(ann, 'fetched with the page', { to: devices }),
    fetch: (context, devices) =>
      Promise.all(
        devices.map((device) => device.ok('getTopicMessageList', { quarid: device.address })),
      ),
    isStored: isTopic,
  },
  {
    name: 'a topic fetched for a reply to it',
    setUp: (world, ann) => ({ ann }),
    away: ({ ann }, devices) => topics.post(ann, 'fetched for its reply', { to: devices }),
    fetch: async ({ ann }, devices, topicId) => {
      const reply = await topics.reply(ann, topicId, 'the reply');
      await Promise.all(
        devices.map((device) =>
          device.waitForEvent('onRecvTopicReply', (data) => data.reply.msgId === reply),
        ),
      );
    },
    isStored: isTopic,
  },
  {
    name: 'a topic reply fetched by a page of replies',
    setUp: async (world, ann, devices) => {
      const topicId = await topics.post(ann, 'plans', { to: devices });
      await Promise.all(
        devices.map((device) =>
          device.waitForEvent('onRecvNewTopicMessage', ({ message }) => message.msgId === topicId),
        ),
      );
      return { ann, topicId };
    },
    away: ({ ann, topicId }) => topics.reply(ann, topicId, 'fetched with the page'),
    fetch: ({ topicId }, devices) =>
      Promise.all(devices.map((device) => topics.repliesOf(device, topicId))),
  },
];

/** Starts the devices again and logs them in; the pull of what they missed waits for a release. */
async function loginHoldingPull(world, devices) {
  for (const { address } of devices) {
    await world.service.call('gateway.fault', { kind: 'hold', match: { ...PULL, sender: address } });
  }
  await world.service.call('gateway.frames.clear');
  for (const device of devices) {
    device.start();
    await device.init();
    await device.ok('login', { quarid: device.address });
  }
  for (const { address } of devices) {
    await world.service.call('gateway.frames.wait', { ...PULL, sender: address });
  }
}

async function groupOf(world, kind, ann, devices) {
  const group = await Group.create(world, kind, ann);
  await group.admit(...devices);
  return { group, ann };
}

for (const way of WAYS) {
  test(`${way.name}, then pulled, is announced once on each device`, async (t) => {
    const world = await World.start(t);
    const [ann] = await world.loggedIn('ann@one.test');
    const devices = [];
    for (const address of ['bob@one.test', 'cat@one.test']) {
      const journal = new Journal(path.join(world.folder, `journal-${address}`));
      const device = world.user(address, { env: { LVRX_EVENT_JOURNAL: journal.file } });
      await device.init();
      await device.register();
      await device.login();
      devices.push(Object.assign(device, { journal }));
    }
    const context = await way.setUp(world, ann, devices);
    await Promise.all(devices.map((device) => device.stop()));
    const msgId = await way.away(context, devices);
    // After it a later message, which the session list brings; this one only the pull has.
    if (context.group) await context.group.say(ann, 'the last one');

    await loginHoldingPull(world, devices);
    await way.fetch(context, devices, msgId);
    const isStored = way.isStored ?? isMessage;
    await waitUntil(() => devices.every((device) => isStored(device, msgId)), 'stored by the fetch');
    await world.service.call('gateway.release');

    const noted = (device) => device.query('select count(*) as n from Unannounced')[0].n;
    for (const device of devices) {
      await device.waitForEvent('onSyncQuaridInfo', { SyncInfoType: 5 });
      await waitUntil(() => noted(device) === 0, `${device.address} had every event`);
      await device.stop();
    }
    const times = devices.map((device) => [device.address, timesHad(device, msgId)]);
    assert.deepEqual(times, devices.map(({ address }) => [address, 1]));
  });
}

// An own record's event, which tells the sending device its place, is not a second announcement on
// another device of the sender that a page stored it on first.
const OWN = [
  {
    name: 'topic',
    setUp: () => ({}),
    away: ({ ann, bob }) => topics.post(ann, 'from the phone', { to: [bob] }),
    fetch: (tablet) => tablet.ok('getTopicMessageList', { quarid: tablet.address }),
    isStored: isTopic,
  },
  {
    name: 'topic reply',
    setUp: async ({ bob }, tablet) => {
      const topicId = await topics.post(bob, 'plans', { to: [tablet] });
      await tablet.waitForEvent('onRecvNewTopicMessage', ({ message }) => message.msgId === topicId);
      return { topicId };
    },
    away: ({ ann, topicId }) => topics.reply(ann, topicId, 'from the phone'),
    fetch: (tablet, { topicId }) => topics.repliesOf(tablet, topicId),
    isStored: isMessage,
  },
];

for (const way of OWN) {
  test(`an own ${way.name} from another device, paged in and then pulled, is announced once`, async (t) => {
    const world = await World.start(t);
    const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
    const journal = new Journal(path.join(world.folder, 'journal-tablet'));
    const tablet = world.user(ann.address, {
      loginKey: ann.config.key.login,
      env: { LVRX_EVENT_JOURNAL: journal.file },
    });
    fs.mkdirSync(tablet.sdkDir);
    for (const file of ann.keyStoreFiles()) {
      fs.copyFileSync(file, path.join(tablet.sdkDir, path.basename(file)));
    }
    await tablet.init();
    await tablet.login();
    Object.assign(tablet, { journal });
    const context = { ann, bob, ...(await way.setUp({ ann, bob }, tablet)) };
    await tablet.stop();
    const msgId = await way.away(context);

    await loginHoldingPull(world, [tablet]);
    await way.fetch(tablet, context);
    await waitUntil(() => way.isStored(tablet, msgId), 'stored by the page');
    await world.service.call('gateway.release');
    await tablet.waitForEvent('onSyncQuaridInfo', { SyncInfoType: 5 });
    const noted = () => tablet.query('select count(*) as n from Unannounced')[0].n;
    await waitUntil(() => noted() === 0, 'the tablet had every event');
    await tablet.stop();
    assert.equal(timesHad(tablet, msgId), 1);
  });
}

// A sender picks its ids, so a reply may come with the id of a message of another session here. It
// cannot be stored, and the others of its page are stored and announced all the same.
test("a page of replies keeps the others when one has another session's id", async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const taken = await say(ann, bob, 'in the single chat');
  await bob.waitForEvent('onRecvMsg', { msgId: taken });
  const topicId = await topics.post(ann, 'plans', { to: [bob] });
  await bob.waitForEvent('onRecvNewTopicMessage', ({ message }) => message.msgId === topicId);
  await bob.stop();
  const reply = await topics.reply(ann, topicId, 'on the page');
  const copy = { address: bob.address, topicId, msgId: reply, as: taken };
  await world.service.call('topics.copyReply', copy);

  await loginHoldingPull(world, [bob]);
  const page = await topics.repliesOf(bob, topicId);
  assert.deepEqual(page.map(({ msgId }) => msgId), [reply]);
  await waitUntil(() => fetchedMessages(bob, { msgId: reply }).length > 0, 'the reply announced');
  assert.deepEqual(
    messageRows(bob, `msgId = '${taken}'`).map(({ sessionId }) => sessionId),
    [bob.sessionWith(ann)],
  );
  await world.service.call('gateway.release');
});

// A page of history whose events the pull left out behind a gap notes what it stores, and no event
// will take those notes: they go once a later login has pulled every gateway's events, and the
// history stays read.
test('the notes of history that no event brings go after a later complete pull', async (t) => {
  const world = await World.start(t);
  const [ann, phone] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const fillLog = (count) => {
    const events = Array.from({ length: count }, () => ({ eventType: UNHANDLED_EVENT }));
    return world.service.call('events.publish', { address: phone.address, events, push: false });
  };
  await fillLog(PULL_PAGE);
  const texts = [await say(ann, phone, 'one'), await say(ann, phone, 'two')];
  await phone.ok('clearUnreadCount', { sessionId: phone.sessionWith(ann) });
  await fillLog(PULL_GAP);

  const laptop = await world.secondDevice(phone);
  await laptop.login();
  const sessionId = laptop.sessionWith(ann);
  await waitUntil(async () => {
    const { msgList = [] } = await laptop.cmd('getMessageList', { sessionId, pageSize: 20 });
    const listed = msgList.map((text) => JSON.parse(text).msgId);
    return texts.every((msgId) => listed.includes(msgId));
  }, 'the history fetched');
  const notes = () => laptop.query('select msgId from FetchedFirst').map(({ msgId }) => msgId);
  assert.deepEqual(notes().sort(), [...texts].sort());

  await laptop.stop();
  laptop.start();
  await laptop.init();
  await laptop.login();
  await waitUntil(() => notes().length === 0, 'the notes let go');
  const { unReadCount } = await laptop.ok('getSessionUnreadCount', { sessionId });
  assert.equal(unReadCount, 0);
});
