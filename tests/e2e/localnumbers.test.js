'use strict';
// Messages that only this device has numbered, between two that the server numbered.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { TEXT, messageRows, say } = require('./support/chat');
const { World } = require('./support/world');

const SEND = { space: 1, command: 1 };

/** Runs in the sender's process, which saves the round trip of each command: sends that fail. */
function sendFailing(host, from, to, count) {
  return Array.from({ length: count }, (_, n) => {
    const message = { from, to, chatType: 0, msgType: 0, bodyType: 1, content: { text: `local ${n}` } };
    const { msgId } = JSON.parse(host.command('createMessage', message));
    const { code } = JSON.parse(host.command('sendMessage', { msgId, sessionId: `${from}:${to}` }));
    if (code !== 500) throw new Error(`send ${n} gave ${code}`);
    return msgId;
  });
}

/** The ids of every page of the session, from the newest back, oldest first. */
async function pageBack(user, sessionId, pageSize) {
  const ids = [];
  for (let lastMsgId = ''; ; ) {
    const { msgList = [] } = await user.cmd('getMessageList', { sessionId, lastMsgId, pageSize, bodyType: [TEXT] });
    if (msgList.length === 0) return ids;
    const page = msgList.map((text) => JSON.parse(text).msgId);
    ids.unshift(...page);
    lastMsgId = page[0];
  }
}

test('a history with more local messages than numbers between two checkpoints pages whole', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const sessionId = ann.sessionWith(bob);

  const first = await say(ann, bob, 'numbered by the server');
  await world.service.call('gateway.fault', { kind: 'answer', match: SEND, times: -1, code: 500, message: 'no' });
  const failed = await ann.run(sendFailing, ann.address, bob.address, 1100);
  await world.service.call('gateway.fault.clear');
  const last = await say(ann, bob, 'numbered again');
  const expected = [first, ...failed, last];

  // The numbers ran out after 999 of them, so the rest share one.
  const shared = messageRows(ann, `sessionId = '${sessionId}' and seqId = 1999`).length;
  assert.ok(shared > 1, `${shared} rows with the last local number`);
  for (const pageSize of [100, 7]) {
    assert.deepEqual(await pageBack(ann, sessionId, pageSize), expected, `pages of ${pageSize}`);
  }
  // Forward from the first message, too.
  const { msgList } = await ann.cmd('getMessageList', { sessionId, lastMsgId: first, pageSize: 1200, forward: 1, bodyType: [TEXT] });
  assert.deepEqual(msgList.map((text) => JSON.parse(text).msgId), expected.slice(1));
});
