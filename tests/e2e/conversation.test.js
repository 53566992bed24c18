'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { TEXT, messageRows, page, say, textOf, unreadOf } = require('./support/chat');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const range = (first, last) => Array.from({ length: last - first + 1 }, (_, i) => first + i);

/** Every page from `start` on in one direction, as one list in the order of the session. */
async function walk(user, peer, query, start) {
  const all = [];
  for (let lastMsgId = start; ; ) {
    const messages = await page(user, peer, { ...query, lastMsgId });
    if (messages.length === 0) return all;
    all.splice(query.forward ? all.length : 0, 0, ...messages);
    lastMsgId = messages.at(query.forward ? -1 : 0).msgId;
  }
}

/** What under the engine's own folders gives its group or other users any access. */
function openToOthers(user) {
  return [user.sdkDir, user.logDir].flatMap((folder) => {
    const entries = fs.readdirSync(folder, { recursive: true }).map((name) => path.join(folder, name));
    return [folder, ...entries].filter((entry) => {
      const status = fs.statSync(entry, { throwIfNoEntry: false });
      return status && (status.mode & 0o077) !== 0;
    });
  });
}

test('two users talk, nobody else can read it, and the history survives a kill', async (t) => {
  process.umask(0o022);
  const world = await World.start(t);
  await world.service.call('router.move', { domain: 'two.test' });
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@two.test');
  const texts = ['Meet at the lighthouse 🎉', '好的，灯塔见 👩‍👩‍👧'];

  const msgId = await say(ann, bob, texts[0], { nickName: 'Ann' });
  await ann.waitForEvent('onContactChanged');
  await ann.waitForEvent('onRecvMsg', ({ content }) => content.includes('you_add_person'));
  const received = await bob.waitForEvent('onRecvMsg', { msgId });
  assert.equal(textOf(received), texts[0]);
  assert.deepEqual(
    [received.sessionId, received.from, received.status, received.seqId],
    ['bob@two.test:ann@one.test', ann.address, 1, 1000],
  );
  const answerId = await say(bob, ann, texts[1], { nickName: 'Bob' });
  assert.equal(textOf(await ann.waitForEvent('onRecvMsg', { msgId: answerId })), texts[1]);
  for (const user of [ann, bob]) assert.deepEqual(openToOthers(user), [], user.address);

  const sends = await world.service.call('gateway.frames', { space: 1, command: 1 });
  assert.deepEqual(
    sends.slice(0, 2).map((frame) => {
      const { gateway, receiver, encryptType, packetId, extraData, verified } = frame;
      const { storeType } = JSON.parse(extraData);
      return [gateway, receiver, encryptType, storeType, packetId === msgId, verified];
    }),
    [
      ['gateway2', bob.address, 4, 1, true, true],
      ['gateway', ann.address, 5, 2, false, true],
    ],
  );

  await Promise.all([ann.stop(), bob.kill()]);
  await bob.restart();
  const { sessionList } = await bob.ok('getSessionList', { quarid: bob.address });
  assert.deepEqual(
    sessionList.map(({ title, lastMsgId, unreadCount }) => [title, lastMsgId, unreadCount]),
    [['Ann', answerId, 1]],
  );
  assert.deepEqual(
    (await page(bob, ann)).map((message) => [textOf(message), message.status, message.seqId]),
    [
      [texts[0], 1, 1000],
      [texts[1], 1, 2000],
    ],
  );

  await bob.stop();
  const frames = await world.service.call('gateway.frames');
  const seen = {
    gateway: Buffer.concat(frames.map(({ frame }) => Buffer.from(frame, 'base64'))).toString(),
    http: JSON.stringify(await world.service.call('http.requests')),
    logs: ann.logs() + bob.logs(),
    output: ann.output() + bob.output(),
  };
  assert.ok(seen.gateway.includes(msgId) && seen.logs.includes(msgId));
  for (const [where, text] of Object.entries(seen)) {
    assert.doesNotMatch(text, /lighthouse|灯塔|u706f/i, where);
  }
});

test('a user who was offline for 150 messages gets each once', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const first = await say(ann, bob, '1');
  await bob.waitForEvent('onRecvMsg', { msgId: first });
  await bob.stop();
  const IMAGE = 3;
  const bodyTypeOf = (n) => (n % 7 === 0 ? IMAGE : TEXT);
  for (const n of range(2, 151)) await say(ann, bob, `${n}`, { bodyType: bodyTypeOf(n) });
  const numbers = (messages) => messages.map((message) => Number(textOf(message)));

  await bob.restart();
  await bob.login();

  await t.test('as events, rows and an unread count', async () => {
    const announced = await waitUntil(async () => {
      const events = await bob.eventsSoFar('onRecvMsg');
      return events.length >= 150 && events;
    });
    assert.deepEqual(numbers(announced), range(2, 151));
    assert.deepEqual(numbers(messageRows(bob)), range(1, 151));
    assert.equal(await unreadOf(bob, ann), 151);
  });

  await t.test('on pages in both directions, with and without a filter', async () => {
    const images = range(1, 151).filter((n) => bodyTypeOf(n) === IMAGE);
    for (const [filter, pageSize, expected] of [
      [{}, 20, range(1, 151)],
      [{ bodyType: [IMAGE] }, 4, images],
      [{ bodyType: [TEXT] }, 9, range(1, 151).filter((n) => !images.includes(n))],
    ]) {
      const query = { ...filter, pageSize };
      assert.deepEqual(numbers(await walk(bob, ann, query)), expected);
      const forward = await walk(bob, ann, { ...query, forward: 1 }, first);
      assert.deepEqual(numbers(forward), expected.filter((n) => n !== 1));
    }
  });

  await t.test('and a new device fetches them by paging', async () => {
    const device = await world.secondDevice(ann);
    await device.login();
    const { sessionList } = await device.ok('getSessionList', { quarid: ann.address });
    assert.deepEqual(sessionList.map(({ talkerQurid }) => talkerQurid), [bob.address]);
    assert.deepEqual(numbers(await walk(device, bob, { pageSize: 20 })), range(1, 151));
  });
});

test('a page fills its holes, and asks only once for what the server lacks', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  await say(ann, bob, '1');
  await world.service.call('messages.options', { deliver: false });
  await say(ann, bob, '2');
  await say(bob, ann, 'a signal, of which the sender keeps no copy', { msgType: 2 });
  await say(ann, bob, '4');
  await world.service.call('messages.options', { deliver: true });
  await bob.waitForEvent('onRecvMsg', { msgId: await say(ann, bob, '5') });

  const gapRequests = async () =>
    (await world.service.call('gateway.frames', { space: 1, command: 3 }))
      .map(({ json }) => json.query.filterSeqIds)
      .filter(Boolean);
  for (let time = 0; time < 2; time++) {
    assert.deepEqual((await page(bob, ann)).map(textOf), ['1', '2', '4', '5']);
    assert.deepEqual(await gapRequests(), ['5_1,1_-1']);
  }
});

test("an account's devices share what it sends and what it has read", async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const tablet = await world.secondDevice(ann);
  await tablet.login();
  const sessionId = ann.sessionWith(bob);

  const own = await tablet.waitForEvent('onRecvMsg', { msgId: await say(ann, bob, 'mine') });
  assert.deepEqual([own.sessionId, textOf(own), await unreadOf(tablet, bob)], [sessionId, 'mine', 0]);

  const receive = async (text) => {
    const msgId = await say(bob, ann, text);
    await Promise.all([ann, tablet].map((device) => device.waitForEvent('onRecvMsg', { msgId })));
    return [await unreadOf(ann, bob), await unreadOf(tablet, bob)];
  };
  assert.deepEqual(await receive('unread on both'), [1, 1]);
  await ann.ok('enterSession', { sessionId });
  await waitUntil(async () => (await unreadOf(tablet, bob)) === 0);
  assert.deepEqual(await receive('read where the session is open'), [0, 1]);

  // A notification is only announced: its receiver fetches it, and lists it nowhere.
  const msgId = await say(ann, bob, 'ring', { msgType: 2, bodyType: 23 });
  assert.equal((await bob.waitForEvent('onRecvMsg', { msgId })).aliveStatus, 4);

  const note = await say(ann, ann, 'to myself');
  assert.equal(textOf(await tablet.waitForEvent('onRecvMsg', { msgId: note })), 'to myself');
});
