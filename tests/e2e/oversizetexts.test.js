'use strict';
// A text too large for the receiver to take: the sender's engine refuses it and keeps it as failed,
// and one that a hostile client gets through costs the receiver neither its connection nor the
// messages after it.

const assert = require('node:assert/strict');
const { createHash } = require('node:crypto');
const { test } = require('node:test');
const { decodeFrame, encodeFrame } = require('../service/core/frames');
const { compose, messageRows, page, say, textOf } = require('./support/chat');
const { draftPost } = require('./support/topics');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const MIB = 2 ** 20;
const LOGIN = { space: 0, command: 101 };
const SEND = { space: 1, command: 1 };
const FAILED = 2;
// About 4.2 MB of text and 10 MB once escaped in the message's JSON: its delivery takes 22 MB.
const OVERSIZE_TEXT = 'a"\n\\😀\t'.repeat(466_034);
// A text this long still goes: the limit is on what cannot arrive, not on large texts.
const LARGEST_TEXT = 'x'.repeat(10 * MIB);
// A frame that is itself below the receiver's limit of 20 MiB, but not once the gateway wraps it.
const HOSTILE_PAYLOAD_BYTES = 16 * MIB;

/** A copy of one of the sender's frames, with another id and a payload of `bytes`. */
function hostileFrame(template, msgId, bytes) {
  const { space, command, payload, ...fields } = decodeFrame(Buffer.from(template, 'base64'));
  const extraData = JSON.stringify({ ...JSON.parse(fields.extraData), msgId });
  const frame = encodeFrame({ space, command, ...fields, packetId: msgId, extraData, payload: Buffer.alloc(bytes, 'a') });
  return frame.toString('base64');
}

/** How often `user` was told of the message `msgId`, in its own event or in an offline list. */
const timesAnnounced = async (user, msgId) =>
  (await user.eventsSoFar('onRecvMsg', { msgId })).length +
  (await user.eventsSoFar('onRecvOfflineMsgs', ({ msgList }) => JSON.stringify(msgList).includes(msgId))).length;

/** A text as the comparisons show it: megabytes would drown a failure's report. */
const shown = (text) =>
  text.length < 100 ? text : `${text.length} chars ${createHash('sha256').update(text).digest('hex')}`;

test("a text too large to deliver is refused by the sender's engine, and a hostile one costs the receiver nothing", async (t) => {
  const world = await World.start(t);
  const [ann, eve] = await world.loggedIn('ann@one.test', 'eve@one.test');
  const loginsOf = async (user) =>
    (await world.service.call('gateway.frames', { ...LOGIN, sender: user.address })).length;
  const sent = []; // What ann should hold of the chat, oldest first: [msgId, text].
  const tell = async (text) => {
    const msgId = await say(eve, ann, text);
    sent.push([msgId, shown(text)]);
    return msgId;
  };

  await ann.waitForEvent('onRecvMsg', { msgId: await tell('before') });
  await ann.waitForEvent('onRecvMsg', { msgId: await tell(LARGEST_TEXT) });
  const logins = await loginsOf(ann);

  // The engine refuses what no receiver could take, and says so.
  const draft = await compose(eve, ann, OVERSIZE_TEXT);
  const refusal = await eve.cmd('sendMessage', draft);
  assert.deepEqual({ code: refusal.code, desc: refusal.desc?.replace(/\d+$/, 'N') }, {
    code: 3,
    desc: 'packet too large to deliver, size:N',
  });
  assert.deepEqual(messageRows(eve, `msgId = '${draft.msgId}'`).map(({ status }) => status), [FAILED]);
  const eveSends = await world.service.call('gateway.frames', { ...SEND, sender: eve.address });
  assert.ok(eveSends.every(({ json }) => !json || json.msgId !== draft.msgId));

  // A hostile client sends what the engine would not: the gateway keeps it and pushes 21 MiB.
  const [template] = eveSends;
  await world.service.call('messages.send', { frame: hostileFrame(template.frame, 'hostile-1', HOSTILE_PAYLOAD_BYTES) });

  for (const text of ['after 1', 'after 2', 'after 3']) {
    const msgId = await tell(text);
    await ann.waitForEvent('onRecvMsg', { msgId });
  }
  assert.equal(await loginsOf(ann), logins, 'ann stayed connected');
  const pushedOnce = async () => {
    for (const [msgId] of sent) {
      assert.equal((await ann.eventsSoFar('onRecvMsg', { msgId })).length, 1, msgId);
    }
  };
  await pushedOnce();
  assert.deepEqual(await ann.eventsSoFar('onRecvOfflineMsgs'), []);

  const history = async () => {
    // The stored rows, since a page of the chat would leave out what comes after the large text.
    const rows = messageRows(ann, `sessionId = '${ann.sessionWith(eve)}' and bodyType = 1`);
    assert.deepEqual(rows.map((row) => [row.msgId, shown(textOf(row))]), sent);
    const newest = await page(ann, eve, { pageSize: 3, bodyType: [1] });
    assert.deepEqual(newest.map((message) => [message.msgId, textOf(message)]), sent.slice(-3));
    const { sessionList } = await ann.ok('getSessionList', { quarid: ann.address });
    const withEve = sessionList.filter(({ sessionId }) => sessionId === ann.sessionWith(eve));
    assert.deepEqual(withEve.map(({ lastMsgId }) => lastMsgId), [sent.at(-1)[0]]);
  };
  await history();

  // Nor does such a text hold ann back when it came while she was away: her pull meets it, and
  // the texts before and after it still arrive, once.
  await ann.stop();
  const away = [await tell('while away 1')];
  await world.service.call('messages.send', { frame: hostileFrame(template.frame, 'hostile-2', HOSTILE_PAYLOAD_BYTES) });
  away.push(await tell('while away 2'));
  await ann.restart();
  await ann.ok('login', { quarid: ann.address });
  const arrived = (msgId) => timesAnnounced(ann, msgId);
  await waitUntil(async () => (await Promise.all(away.map(arrived))).every((count) => count > 0), 'the texts sent while ann was away');
  const last = await tell('back');
  await ann.waitForEvent('onRecvMsg', { msgId: last });
  for (const msgId of [...away, last]) assert.equal(await arrived(msgId), 1, msgId);
  assert.equal(await loginsOf(ann), logins + 1, 'one login after the restart');
  await history();
});

/** The texts of every page of the chat, from the newest back, oldest first. */
async function pageBack(user, peer) {
  const texts = [];
  for (let lastMsgId = ''; ; ) {
    const messages = await page(user, peer, { lastMsgId, pageSize: 10, bodyType: [1] });
    if (messages.length === 0) return texts;
    texts.unshift(...messages.map((message) => [message.msgId, textOf(message)]));
    lastMsgId = messages[0].msgId;
  }
}

test("a message too large to take leaves the rest of the chat's history to another device", async (t) => {
  const world = await World.start(t);
  const [ann, eve] = await world.loggedIn('ann@one.test', 'eve@one.test');
  const sent = [];
  const tell = async (from, to, text) => sent.push([await say(from, to, text), text]);

  // Her own texts reach ann's other device only through the chat's pages, not through its pull.
  await tell(eve, ann, 'hello');
  await tell(ann, eve, 'one');
  const [template] = await world.service.call('gateway.frames', { ...SEND, sender: eve.address });
  await world.service.call('messages.send', { frame: hostileFrame(template.frame, 'hostile', HOSTILE_PAYLOAD_BYTES) });
  await tell(ann, eve, 'two');
  await tell(ann, eve, 'three');
  assert.deepEqual(await pageBack(ann, eve), sent);

  const other = await world.secondDevice(ann);
  await other.login();
  await waitUntil(async () => (await pageBack(other, eve)).length === sent.length, 'the whole history');
  assert.deepEqual(await pageBack(other, eve), sent);
  const { sessionList } = await other.ok('getSessionList', { quarid: ann.address });
  assert.deepEqual(sessionList.map(({ sessionId, lastMsgId }) => [sessionId, lastMsgId]), [
    [ann.sessionWith(eve), sent.at(-1)[0]],
  ]);
});

test("a topic goes to each participant whose own copy can arrive, however many share it", async (t) => {
  const world = await World.start(t);
  const [ann, bob, cat] = await world.loggedIn('ann@one.test', 'bob@one.test', 'cat@one.test');
  const topicSends = async (msgId) =>
    (await world.service.call('gateway.frames', { space: 14, command: 1, sender: ann.address }))
      .filter(({ json }) => json?.body?.msgId === msgId).length;

  // Three copies of 9 MiB each: more than one message's frame may have, but each copy arrives.
  const text = 'x'.repeat(7 * MIB);
  const draft = await draftPost(ann, text, { to: [bob, cat] });
  assert.deepEqual(await ann.cmd('postTopicMessage', draft), { code: 0, desc: '' });
  for (const user of [bob, cat]) {
    const { message } = await user.waitForEvent('onRecvNewTopicMessage', { message: { msgId: draft.msgId } });
    assert.equal(shown(textOf(message)), shown(text), user.address);
  }

  // A copy that could not arrive keeps the post from everybody.
  const refused = await draftPost(ann, 'x'.repeat(15 * MIB), { to: [bob, cat] });
  const answer = await ann.cmd('postTopicMessage', refused);
  assert.equal(answer.code, 3);
  assert.equal(await topicSends(refused.msgId), 0);
  assert.equal(await topicSends(draft.msgId), 1);
});

// Without a bound such a fetch went on past each number down to the first, ten thousands of times.
test('a gateway that answers every page of a chat too large to receive costs a bounded fetch', { timeout: 120_000 }, async (t) => {
  const world = await World.start(t);
  const [ann, eve] = await world.loggedIn('ann@one.test', 'eve@one.test');
  const hello = await say(eve, ann, 'hello');
  await ann.waitForEvent('onRecvMsg', { msgId: hello });
  // The gateway numbers the next text far from the first, and then has every page too large.
  const draft = await compose(ann, eve, 'far away');
  const numbered = JSON.stringify({ code: 200, message: '', data: { msgId: draft.msgId, seqId: 100_000 } });
  await world.service.call('gateway.fault', { kind: 'answer', match: { ...SEND, sender: ann.address }, payload: numbered, times: -1 });
  await ann.ok('sendMessage', draft);
  const pages = { space: SEND.space, command: 3, sender: ann.address };
  await world.service.call('gateway.fault', { kind: 'answer', match: pages, payload: 'x'.repeat(21 * MIB), times: -1 });

  const pageSize = 2;
  const older = await page(ann, eve, { lastMsgId: draft.msgId, pageSize, bodyType: [1] });
  assert.deepEqual(older.map(({ msgId }) => msgId), [hello]);
  // The server is asked for one more message than the list shows.
  const placeholders = messageRows(ann, `sessionId = '${ann.sessionWith(eve)}' and aliveStatus = 5`);
  assert.ok(placeholders.length <= pageSize + 1, `${placeholders.length} placeholders`);
});

test('texts too large to take that come in a row cost a pull one page each', async (t) => {
  const world = await World.start(t);
  const [ann, eve] = await world.loggedIn('ann@one.test', 'eve@one.test');
  const first = await say(eve, ann, 'before');
  await ann.waitForEvent('onRecvMsg', { msgId: first });
  const [template] = await world.service.call('gateway.frames', { ...SEND, sender: eve.address });

  await ann.stop();
  const away = [await say(eve, ann, 'away 1')];
  const hostile = ['hostile-1', 'hostile-2', 'hostile-3', 'hostile-4'];
  for (const msgId of hostile) {
    await world.service.call('messages.send', { frame: hostileFrame(template.frame, msgId, HOSTILE_PAYLOAD_BYTES) });
  }
  away.push(await say(eve, ann, 'away 2'));
  await world.service.call('gateway.frames.clear');
  await ann.restart();
  await ann.ok('login', { quarid: ann.address });
  const arrived = (msgId) => timesAnnounced(ann, msgId);
  await waitUntil(async () => (await Promise.all(away.map(arrived))).every((count) => count > 0), 'the texts sent while ann was away');
  for (const msgId of away) assert.equal(await arrived(msgId), 1, msgId);
  assert.deepEqual(messageRows(ann, "msgId like 'hostile-%'"), []);

  // Each page that holds one of them comes too large. Halving a page of 100 events takes seven
  // pages to reach one; each of them then costs at most its own page and one that grew again.
  const log = await world.service.call('events.log', { address: ann.address });
  const huge = log.filter(({ msgId }) => hostile.includes(msgId)).map(({ eventSeqId }) => eventSeqId);
  const pulls = await world.service.call('gateway.frames', { space: 3, command: 9, sender: ann.address });
  const tooLarge = pulls.filter(({ json: { query } }) =>
    huge.some((seqId) => seqId > query.eventSeqId && seqId <= query.eventSeqId + query.pageSize));
  assert.ok(tooLarge.length <= 7 + 2 * hostile.length, `${tooLarge.length} pages too large`);
});
