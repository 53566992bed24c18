'use strict';
// A session from its first message to its deletion, as the chat window drives it.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { compose, page, say, textOf, unreadOf } = require('./support/chat');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

test('a session is counted, opened, read and deleted', async (t) => {
  const [ann, bob] = await (await World.start(t)).loggedIn('ann@one.test', 'bob@one.test');
  const sessionId = bob.sessionWith(ann);
  const quarid = bob.address;
  const hear = async (text) => {
    const msgId = await say(ann, bob, text);
    await bob.waitForEvent('onRecvMsg', { msgId });
    return msgId;
  };
  const counts = async () => [
    (await bob.ok('getTotalUnreadCount', { quarid })).totalUnreadCount,
    (await bob.ok('getQuaridUnreadCount', { quarid })).count,
    (await bob.ok('getSessionUnreadCount', { sessionId })).unReadCount,
  ];

  const msgId = await hear('one');
  await hear('two');
  assert.deepEqual(await counts(), [2, 2, 2]);

  await bob.ok('enterSession', { sessionId });
  assert.deepEqual(await bob.cmd('getActiveSessionId'), { activeSessionId: sessionId });
  const lastId = await hear('three');
  await bob.ok('quitSession', { sessionId });
  assert.deepEqual(await bob.cmd('getActiveSessionId'), { activeSessionId: '' });
  assert.equal((await bob.ok('getLastReadMsgID', { sessionId })).lastReadMsgID, lastId);
  await bob.ok('clearUnreadCount', { sessionId });
  assert.deepEqual(await counts(), [0, 0, 0]);

  await bob.ok('updateMessageExt', { sessionId, msgId, key: 'starred', val: '1' });
  const first = JSON.parse((await bob.ok('getMessage', { sessionId, msgId })).message);
  assert.deepEqual([textOf(first), JSON.parse(first.ext)], ['one', { starred: '1' }]);
  assert.equal(JSON.parse((await bob.ok('getLastMessage', { sessionId })).message).msgId, lastId);
  assert.equal((await bob.cmd('getMessage', { sessionId, msgId: 'none' })).message, undefined);

  await bob.ok('deleteSession', { sessionId });
  assert.equal((await bob.cmd('getSession', { sessionId })).code, 10007);
});

test('a read on another device and a message that was never pushed reach the window', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const tablet = await world.secondDevice(bob);
  await tablet.login();
  const sessionId = bob.sessionWith(ann);
  const msgId = await say(ann, bob, 'read on the tablet');
  await Promise.all([bob, tablet].map((device) => device.waitForEvent('onRecvMsg', { msgId })));

  await tablet.ok('clearUnreadCount', { sessionId });
  const cleared = await bob.waitForEvent('onSyncUnreadCount', { myQuarid: bob.address });
  const sessions = cleared.sessionList.map((text) => JSON.parse(text));
  assert.deepEqual(sessions.map((s) => [s.sessionId, s.unreadCount]), [[sessionId, 0]]);
  assert.equal(await unreadOf(bob, ann), 0);

  // Opening the chat after the login asks the server for what the device lacks.
  await world.service.call('messages.options', { deliver: false });
  const missed = await say(ann, bob, 'never pushed');
  await page(bob, ann);
  const { msgList } = await bob.waitForEvent('onRecvOfflineMsgs');
  assert.deepEqual(msgList.map((text) => textOf(JSON.parse(text))), ['never pushed']);
  assert.deepEqual((await page(bob, ann)).map((message) => message.msgId), [msgId, missed]);
});

test('sendMessage takes the content of a parked message, and only of that', async (t) => {
  const [ann, bob] = await (await World.start(t)).loggedIn('ann@one.test', 'bob@one.test');
  assert.deepEqual(await ann.cmd('sendMessage', {}), { code: -1, desc: '' });
  assert.equal((await ann.cmd('sendMessage', { msgId: 'none' })).desc, 'msgId not found');

  const draft = await compose(ann, bob, 'uploading');
  await ann.ok('sendMessage', { ...draft, content: '{"text":"uploaded"}' });
  assert.equal(textOf(await bob.waitForEvent('onRecvMsg', { msgId: draft.msgId })), 'uploaded');

  await ann.ok('sendMessage', { ...draft, content: '{"text":"too late"}' });
  assert.equal(textOf(JSON.parse((await ann.ok('getMessage', draft)).message)), 'uploaded');
  assert.equal((await ann.cmd('sendReplyMessage', draft)).desc, 'msgId not found');
});

test('a session list of large records is cut, and says so', async (t) => {
  const MIB = 2 ** 20;
  const [ann] = await (await World.start(t)).loggedIn('ann@one.test');
  const peers = ['p1', 'p2', 'p3', 'p4', 'p5'].map((name) => `${name}@one.test`);
  for (const peer of peers) {
    const sessionId = `${ann.address}:${peer}`;
    await ann.ok('getSession', { sessionId, chatType: 0, create: 1 });
    await ann.ok('setDraft', { sessionId, content: `${peer} ${'x'.repeat(10 * MIB)}` });
  }
  const lists = await ann.run((host, quarid) => {
    const answers = [
      host.command('getSessionList', { quarid, archived: -1 }),
      host.command('getSessionListFromServer', { quarids: [quarid], archived: -1 }),
    ];
    return answers.map((text) => {
      const { code, truncated, sessionList } = JSON.parse(text);
      return { code, truncated, bytes: text.length, count: sessionList.length };
    });
  }, ann.address);
  for (const { code, truncated, bytes, count } of lists) {
    assert.deepEqual([code, truncated], [0, true]);
    assert.ok(bytes < 32 * MIB + 2 * 10 * MIB, `${bytes} bytes`);
    assert.ok(count >= 1 && count < peers.length, `${count} sessions`);
  }
});

test('a login raises its session list once, in numbered parts of bounded size', async (t) => {
  const MIB = 2 ** 20;
  const [ann] = await (await World.start(t)).loggedIn('ann@one.test');
  const sessionIds = ['p1', 'p2', 'p3', 'p4', 'p5'].map((name) => `${ann.address}:${name}@one.test`);
  for (const sessionId of sessionIds) {
    await ann.ok('getSession', { sessionId, chatType: 0, create: 1 });
    await ann.ok('setDraft', { sessionId, content: `${sessionId} ${'x'.repeat(10 * MIB)}` });
  }
  await ann.restart();
  await ann.login();
  const events = () => ann.events.all.filter(({ name }) => name === 'onSyncSessionList');
  const listed = () => events().flatMap(({ data }) => data.sessionList ?? []).map((s) => s.sessionId);
  await waitUntil(() => sessionIds.every((id) => listed().includes(id)), 'every session listed');
  // A part holds at most 32 MiB of records, unless a single record is larger.
  for (const { text } of events()) assert.ok(text.length < 33 * MIB, `${text.length} bytes`);
  const parts = events().map(({ data }) => [data.part, data.parts, data.myQuarid, data.code]);
  assert.deepEqual(parts, [
    [1, 2, ann.address, 0],
    [2, 2, ann.address, 0],
  ]);
  assert.deepEqual(listed().sort(), [...sessionIds].sort());
});
