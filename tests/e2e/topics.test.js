'use strict';
// Topics between users of two gateways: what arrives, and what the counters say.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { messageRows, say } = require('./support/chat');
const { countersOf, draftReply, post, repliesOf, reply, textOf, topicRow } = require('./support/topics');
const { World } = require('./support/world');

async function threeOnTwoGateways(t, ...more) {
  const world = await World.start(t);
  await world.service.call('router.move', { domain: 'two.test' });
  return [world, ...(await world.loggedIn('ann@one.test', 'bob@one.test', 'cat@two.test', ...more))];
}

const topicArrives = async (user, msgId) =>
  (await user.waitForEvent('onRecvNewTopicMessage', { message: { msgId } })).message;
const replyArrives = (user, msgId) => user.waitForEvent('onRecvTopicReply', { reply: { msgId } });

// Events are handled in order, so once this one is reported all before it are done.
async function publishAndSettle(world, user, events) {
  const marker = { eventType: 25, topicId: 'marker' };
  await world.service.call('events.publish', { address: user.address, events: [...events, marker] });
  await user.waitForEvent('onTopicDelete', { sessionId: user.sessionWith('marker') });
}

async function topicEventsOf(world, { address }) {
  const log = await world.service.call('events.log', { address });
  return log.filter(({ topicId }) => topicId && topicId !== 'marker');
}

test('each participant decrypts a copy of their own, and nobody else sees the body', async (t) => {
  const [world, ann, bob, cat, dan] = await threeOnTwoGateways(t, 'dan@one.test');
  await post(cat, 'raises the numbers of the other gateway', {});
  const secret = 'the-secret-body 你好 🙂';
  const topicId = await post(ann, secret, { to: [bob, cat], cc: [dan], title: '计划' });

  for (const user of [bob, cat, dan]) {
    const message = await topicArrives(user, topicId);
    assert.deepEqual(
      [textOf(message), message.from, message.to, message.sessionId, message.chatType],
      [secret, ann.address, user.address, user.sessionWith(topicId), 2],
    );
    assert.match(topicRow(user, topicId).titlePinyin, /ji.*hua/i);
  }
  assert.deepEqual(topicRow(ann, topicId, 'status, seqId, readed'), { status: 1, seqId: 1000, readed: 1 });
  assert.equal(topicRow(cat, topicId).seqId, 2000);
  assert.equal((await bob.ok('getLastTopicMessage', { myQuarid: bob.address })).message.msgId, topicId);
  assert.deepEqual(await ann.cmd('postTopicMessage', { msgId: topicId }), { code: -1, desc: '' });

  const people = await dan.ok('getTopicParticipants', { sessionId: dan.sessionWith(topicId) });
  assert.deepEqual(
    [[people.proposer], people.receivers, people.cc].map((list) => list.map(({ quarid }) => quarid)),
    [[ann.address], [bob.address, cat.address], [dan.address]],
  );

  const frames = await world.service.call('gateway.frames', { space: 14, packetId: topicId });
  const [own, other] = ['gateway', 'gateway2'].map(
    (name) => frames.find(({ gateway }) => gateway === name).json.body,
  );
  const readers = ({ sender, receivers }) =>
    receivers.filter(({ message }) => message !== sender.message).map(({ quarid }) => quarid);
  assert.deepEqual([readers(own), readers(other)], [[bob.address], [cat.address]]);
  // Both gateways learn of the cc address, and only its own gateway carries a copy for it.
  const ccReaders = ({ sender, cc }) => readers({ sender, receivers: cc });
  assert.deepEqual([own, other].map(({ cc }) => cc.map(({ quarid }) => quarid)), [[dan.address], [dan.address]]);
  assert.deepEqual([ccReaders(own), ccReaders(other)], [[dan.address], []]);

  const capture = JSON.stringify(await world.service.call('gateway.frames'));
  assert.ok(!capture.includes('the-secret-body'));
  for (const user of [ann, bob, cat, dan]) {
    await user.stop();
    assert.ok(!(user.logs() + user.output()).includes('the-secret-body'), user.address);
  }
});

test('every participant gets every reply, whichever gateway serves them', async (t) => {
  const [, ann, bob, cat, dan] = await threeOnTwoGateways(t, 'dan@two.test');
  for (const [poster, to, cc] of [
    [ann, [bob], [cat]],
    [cat, [dan], [bob]],
  ]) {
    const participants = [poster, ...to, ...cc];
    const topicId = await post(poster, 'who hears whom?', { to, cc });
    await Promise.all([...to, ...cc].map((user) => topicArrives(user, topicId)));
    const record = new Map(participants.map((user) => [user, []]));
    for (const replier of participants) {
      const text = `from ${replier.address}`;
      const msgId = await reply(replier, topicId, text);
      for (const user of participants) {
        if (user !== replier) await replyArrives(user, msgId);
        record.get(user).push(text);
      }
    }
    for (const [user, texts] of record) {
      assert.deepEqual((await repliesOf(user, topicId)).map(textOf).sort(), texts.sort(), user.address);
    }
  }
});

test('replies are counted once, and as unread only outside the open topic', async (t) => {
  const [world, ann, bob, cat] = await threeOnTwoGateways(t);
  const topicId = await post(ann, 'lunch?', { to: [cat], cc: [bob] });
  await Promise.all([bob, cat].map((user) => topicArrives(user, topicId)));
  const session = { sessionId: bob.sessionWith(topicId) };

  await bob.ok('enterTopicSession', session);
  const first = await reply(ann, topicId, 'at noon');
  const event = await replyArrives(bob, first);
  assert.deepEqual([textOf(event.topicMessage), textOf(event.reply)], ['lunch?', 'at noon']);
  assert.deepEqual(await countersOf(bob, topicId), [1, 0]);
  await bob.ok('quitTopicSession', session);
  await replyArrives(bob, await reply(ann, topicId, 'for Bob', { atQuarids: bob.address }));
  const last = await reply(bob, topicId, 'fine');
  await Promise.all([ann, cat].map((user) => replyArrives(user, last)));

  for (const [user, counters] of [[ann, [3, 1]], [bob, [3, 1]], [cat, [2, 2]]]) {
    assert.deepEqual(await countersOf(user, topicId), counters, user.address);
    await publishAndSettle(world, user, await topicEventsOf(world, user));
    assert.deepEqual(await countersOf(user, topicId), counters, `${user.address}, repeated`);
  }
  assert.deepEqual((await repliesOf(cat, topicId)).map(textOf), ['at noon', 'fine']);

  await bob.ok('clearTopicUnreadCount', session);
  await bob.ok('getTopicMessageFromServer', session);
  assert.deepEqual(await countersOf(bob, topicId), [3, 0]);
});

test('a revoke reaches every participant, a delete only the own devices', async (t) => {
  const [world, ann, bob, cat] = await threeOnTwoGateways(t);
  const laptop = await world.secondDevice(ann);
  await laptop.login();
  const topicId = await post(ann, 'lunch?', { to: [bob, cat] });
  const revoked = await reply(ann, topicId, 'to be revoked');
  const deleted = await reply(ann, topicId, 'to be deleted');
  await Promise.all([laptop, bob, cat].map((user) => replyArrives(user, deleted)));
  const about = (user, msgId) => ({ sessionId: user.sessionWith(topicId), msgId });
  const states = async (user) =>
    (await repliesOf(user, topicId)).map((message) => [message.aliveStatus, textOf(message)]);

  assert.equal((await bob.cmd('revokeTopicReply', about(bob, revoked))).code, 3);
  const refusal = { kind: 'answer', code: 500, match: { space: 14, command: 4 }, times: 2 };
  await world.service.call('gateway.fault', refusal);
  assert.equal((await ann.cmd('revokeTopicReply', about(ann, revoked))).code, 500);
  assert.deepEqual(await states(ann), [[0, 'to be revoked'], [0, 'to be deleted']]);

  await ann.ok('revokeTopicReply', about(ann, revoked));
  await ann.ok('revokeTopicReply', about(ann, revoked));
  assert.deepEqual(await countersOf(ann, topicId), [1, 0]);
  await ann.ok('deleteTopicReply', about(ann, deleted));
  await laptop.waitForEvent('onTopicReplyDeleted', about(laptop, deleted));
  for (const user of [ann, laptop]) {
    assert.deepEqual(await states(user), [[1, undefined]]);
    assert.deepEqual(await countersOf(user, topicId), [0, 0]);
  }
  for (const user of [bob, cat]) {
    await user.waitForEvent('onTopicReplyRevoked', about(user, revoked));
    const foreignDelete = { eventType: 24, topicId, msgId: deleted };
    await publishAndSettle(world, user, [...(await topicEventsOf(world, user)), foreignDelete]);
    assert.deepEqual(await states(user), [[1, undefined], [0, 'to be deleted']]);
    assert.deepEqual(await countersOf(user, topicId), [1, 1]);
  }
  // An unread reply that is deleted here no longer counts as unread either.
  await bob.ok('deleteTopicReply', about(bob, deleted));
  assert.deepEqual(await countersOf(bob, topicId), [0, 0]);

  await ann.ok('deleteTopicMessage', about(ann));
  await laptop.waitForEvent('onTopicDelete', { sessionId: ann.sessionWith(topicId) });
  for (const user of [ann, laptop]) {
    assert.deepEqual(await user.cmd('getTopicMessage', about(user)), { code: 10016, desc: '' });
  }
  assert.equal((await ann.cmd('deleteTopicMessage', about(ann))).code, 10017);
});

test('a revoked reply that was unread stops counting, whatever else the topic holds', async (t) => {
  const [world, ann, bob] = await threeOnTwoGateways(t);
  const laptop = await world.secondDevice(ann);
  await laptop.login();
  const topicId = await post(ann, 'lunch?', { to: [bob] });
  await topicArrives(laptop, topicId);
  const theirs = await reply(ann, topicId, 'at noon');
  await Promise.all([laptop, bob].map((user) => replyArrives(user, theirs)));
  const mine = await reply(bob, topicId, 'fine');
  await replyArrives(laptop, mine);
  const unreadOf = async (user) => (await user.ok('getQuaridUnreadCount', { quarid: user.address })).count;
  assert.deepEqual([await countersOf(bob, topicId), await unreadOf(bob)], [[2, 1], 1]);

  await laptop.ok('revokeTopicReply', { sessionId: laptop.sessionWith(topicId), msgId: theirs });
  await bob.waitForEvent('onTopicReplyRevoked', { msgId: theirs });
  assert.deepEqual([await countersOf(bob, topicId), await unreadOf(bob)], [[1, 0], 0]);
  await bob.restart();
  await bob.login();
  assert.deepEqual([await countersOf(bob, topicId), await unreadOf(bob)], [[1, 0], 0]);
  assert.deepEqual(await countersOf(ann, topicId), [1, 1]);
});

test('a reply brings in its topic, garbage changes nothing, and the list tells the archive', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const topicId = await post(ann, 'lunch?', { to: [bob] });
  await topicArrives(bob, topicId);
  const [posted] = await topicEventsOf(world, bob);
  const [sealedForAnn] = await topicEventsOf(world, ann);
  await publishAndSettle(world, bob, [
    { eventType: 25, topicId },
    { ...posted, message: sealedForAnn.message },
    { ...posted, receivers: 'everybody' },
    { eventType: 22, topicId: {}, message: [], seqId: 'x' },
    { eventType: 23, topicId, msgId: 'unknown' },
  ]);
  assert.deepEqual(bob.query('select * from Topic'), []);

  // The fetch that the first of the missed replies causes already counts the second.
  await bob.restart();
  await reply(ann, topicId, 'anybody?');
  const second = await reply(ann, topicId, 'hello?');
  await bob.login();
  assert.equal(textOf((await replyArrives(bob, second)).topicMessage), 'lunch?');
  assert.deepEqual(await countersOf(bob, topicId), [2, 2]);
  await replyArrives(bob, await reply(ann, topicId, 'well?'));
  assert.deepEqual(await countersOf(bob, topicId), [3, 3]);

  const sessionId = bob.sessionWith(topicId);
  await bob.ok('archiveTopicSession', { sessionId, isArchive: 1 });
  await bob.ok('syncQuaridInfo', { quarid: bob.address });
  assert.equal(topicRow(bob, topicId).sessionStatus, 65);
  await bob.ok('archiveTopicSession', { sessionId });
  await bob.ok('getTopicMessageListFromServer', { quarid: bob.address });
  assert.equal(topicRow(bob, topicId).sessionStatus, 1);
});

test('a reply that the list has counted is not counted again by its event', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const topicId = await post(ann, 'lunch?', { to: [bob] });
  await topicArrives(bob, topicId);
  await bob.restart();
  const missed = await reply(ann, topicId, 'anybody?');
  await bob.ok('getTopicMessageListFromServer', { quarid: bob.address });
  await bob.login();
  await replyArrives(bob, missed);
  assert.deepEqual(await countersOf(bob, topicId), [1, 1]);
});

test('a topic named after an address cannot touch the chat with that address', async (t) => {
  const world = await World.start(t);
  const [ann, bob, eve] = await world.loggedIn('ann@one.test', 'bob@one.test', 'eve@one.test');
  await say(bob, ann.address, 'private');
  const sessionId = bob.sessionWith(ann.address);
  const chat = () =>
    messageRows(bob, `sessionId = '${sessionId}'`).map(({ msgId, content }) => ({ msgId, content }));
  const before = chat();

  const topicId = await post(eve, 'junk', { to: [bob] });
  await topicArrives(bob, topicId);
  const [posted] = await topicEventsOf(world, bob);
  const forged = await draftReply(eve, topicId, 'forged', { parentMsgId: ann.address });
  await eve.cmd('replyTopic', forged);
  const [frame] = await world.service.call('gateway.frames', { packetId: forged.msgId });
  await publishAndSettle(world, bob, [
    { ...posted, topicId: ann.address },
    { eventType: 22, topicId, message: frame.json.body.receivers[0].message },
    { eventType: 23, topicId: ann.address, msgId: before[0].msgId },
  ]);
  const payload = { code: 200, data: [{ ...posted, topicId: ann.address, seqId: 2 }] };
  const match = { space: 14, command: 6 };
  await world.service.call('gateway.fault', { kind: 'answer', match, payload });
  await bob.ok('getTopicMessageListFromServer', { quarid: bob.address });

  assert.equal((await bob.cmd('deleteTopicMessage', { sessionId })).code, 10017);
  assert.deepEqual(chat(), before);

  const { msgId } = await draftReply(eve, ann.address, 'posted under an address');
  assert.equal((await eve.cmd('postTopicMessage', { msgId, receivers: [bob.address] })).code, 3);
});
