'use strict';
// Replying to, revoking, burning and deleting single-chat messages.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { allHear, columnsOf, messageRows, page, reply, say, textOf, unreadOf } = require('./support/chat');
const { Group } = require('./support/groups');
const topics = require('./support/topics');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const [LIVE, REVOKED, BURNED, DELETED] = [0, 1, 2, 4];

const stateOf = (user, msgId) => columnsOf(user, msgId, 'aliveStatus', 'content');
const countersOf = (user, msgId) => columnsOf(user, msgId, 'replyCount', 'unreadReplyCount');

test('both sides and a second device agree on what became of a message', async (t) => {
  const world = await World.start(t);
  const { service } = world;
  await service.call('router.move', { domain: 'two.test' });
  const [ann, bob, eve] = await world.loggedIn('ann@one.test', 'bob@two.test', 'eve@one.test');
  const tablet = await world.secondDevice(ann);
  await tablet.login();

  async function delivered(sending, devices = [bob, tablet]) {
    const msgId = await sending;
    await allHear(devices, 'onRecvMsg', msgId);
    return msgId;
  }
  const fromAnn = (text, fields) => delivered(say(ann, bob, text, fields));
  const fromBob = (text) => delivered(say(bob, ann, text), [ann, tablet]);
  const annAsks = (command, msgId) => ann.cmd(command, { sessionId: ann.sessionWith(bob), msgId });
  async function annDoes(command, msgId, event) {
    assert.equal((await annAsks(command, msgId)).code, 0);
    await allHear([bob, tablet], event, msgId);
  }
  /** Pushes the events to bob, and waits until he has handled them. */
  async function pushToBob(...events) {
    await service.call('events.publish', { address: bob.address, events });
    await delivered(say(eve, bob, 'behind them'), [bob]);
  }

  await t.test('a revoke erases the text everywhere, and uncounts only what was counted', async () => {
    await fromBob('stays unread');
    await fromAnn('stays unread too');
    const msgId = await fromAnn('regretted');
    await annDoes('revokeMessage', msgId, 'onMsgRevoked');

    assert.deepEqual(
      [ann, tablet, bob].map((user) => stateOf(user, msgId)),
      [[REVOKED, '{}'], [REVOKED, '{}'], [REVOKED, '{}']],
    );
    assert.deepEqual([await unreadOf(bob, ann), await unreadOf(tablet, bob)], [1, 1]);
    const requests = await service.call('gateway.frames', { space: 1, command: 5 });
    assert.deepEqual(
      requests.map(({ gateway, receiver }) => [gateway, receiver]),
      [['gateway2', bob.address], ['gateway', ann.address]],
    );
  });

  await t.test('a delete does too, and counts once however often it is reported', async () => {
    const msgId = await fromAnn('unwanted');
    await annDoes('deleteMessage', msgId, 'onMsgDeleted');
    const about = { from: ann.address, to: bob.address };
    await pushToBob({ ...about, eventType: 2, msgId }, { ...about, eventType: 4, msgIds: ['x', msgId] });

    for (const user of [ann, tablet, bob]) assert.deepEqual(stateOf(user, msgId), [DELETED, '{}']);
    assert.equal(await unreadOf(bob, ann), 1);
    assert.deepEqual(await ann.eventsSoFar('onMsgDeleted'), []);
    assert.equal((await annAsks('deleteMessage', 'unknown')).code, 10011);

    // Deleting one that he has not read takes it off his count, as it does on the others' devices.
    const unread = await fromAnn('deleted unread');
    assert.equal(await unreadOf(bob, ann), 2);
    await bob.ok('deleteMessage', { sessionId: bob.sessionWith(ann), msgId: unread });
    await allHear([ann, tablet], 'onMsgDeleted', unread);
    assert.equal(await unreadOf(bob, ann), 1);
  });

  await t.test('a burn erases the text where it was read', async () => {
    const msgId = await fromAnn('read once', { msgType: 1 });
    const sessionId = bob.sessionWith(ann);
    await bob.ok('burnMessage', { sessionId, msgId });
    await allHear([ann, tablet], 'onMsgBurned', msgId);
    assert.deepEqual(stateOf(bob, msgId), [BURNED, '{}']);
    assert.deepEqual(stateOf(ann, msgId), [BURNED, '{"text":"read once"}']);
    // Burned on another of the reader's devices: this one forgets the text as well.
    const elsewhere = await fromAnn('read elsewhere', { msgType: 1 });
    await pushToBob({ from: ann.address, to: bob.address, eventType: 3, msgId: elsewhere });
    assert.deepEqual(stateOf(bob, elsewhere), [BURNED, '{}']);

    const refusal = await bob.cmd('burnMessage', { sessionId, msgId: await fromAnn('ordinary') });
    assert.deepEqual(refusal, { code: 10016, desc: 'not a burn message' });
  });

  await t.test('replies are counted at their parent, and uncounted', async () => {
    const parentMsgId = await fromAnn('topic');
    const replies = [];
    for (const text of ['a', 'b', 'c']) replies.push(await delivered(reply(ann, bob, parentMsgId, text)));
    const counters = () => [ann, tablet, bob].map((user) => countersOf(user, parentMsgId));
    assert.deepEqual(counters(), [[3, 0], [3, 0], [3, 3]]);

    await annDoes('revokeMessage', replies[0], 'onMsgRevoked');
    assert.deepEqual(counters(), [[2, 0], [2, 0], [2, 2]]);
    // A deleted reply leaves its parent's count on every device, read there or not: ann's two
    // devices agree.
    await annDoes('deleteMessage', replies[1], 'onMsgDeleted');
    assert.deepEqual(counters(), [[1, 0], [1, 0], [1, 1]]);

    const thread = { sessionId: bob.sessionWith(ann), parentMsgId };
    await bob.ok('enterReplySession', thread);
    await delivered(reply(ann, bob, parentMsgId, 'd'));
    assert.deepEqual(countersOf(bob, parentMsgId), [2, 0]);
    await bob.ok('quitReplySession', thread);
    const { messages } = await bob.ok('getReplyList', thread);
    assert.deepEqual(messages.filter((it) => it.aliveStatus === LIVE).map(textOf), ['c', 'd']);
  });

  await t.test('a reply fetches the parent that it lacks, and a page the counts', async () => {
    await service.call('messages.options', { deliver: false });
    const missing = await say(ann, bob, 'never pushed');
    await service.call('messages.options', { deliver: true });
    await delivered(reply(ann, bob, missing, 'pushed'));
    assert.deepEqual(countersOf(bob, missing), [1, 1]);

    const msgId = await fromAnn('quietly answered');
    await service.call('messages.options', { deliver: false });
    for (const text of ['one', 'two']) await reply(ann, bob, msgId, text);
    await service.call('messages.options', { deliver: true });
    await page(bob, ann);
    await bob.waitForEvent('onMsgReplyCountUpdated', { msgId, replyCount: 2, unreadReplyCount: 2 });
    assert.deepEqual(countersOf(bob, msgId), [2, 2]);
  });

  await t.test('a revoke right behind its message never overtakes it', async () => {
    await service.call('messages.options', { deliver: false });
    const msgIds = [];
    for (let i = 0; i < 20; i++) msgIds.push(await say(ann, bob, 'fleeting'));
    await service.call('messages.options', { deliver: true });
    const unread = await unreadOf(bob, ann);
    const copies = await service.call('messages.copies', { owner: bob.address, peer: ann.address });
    await pushToBob(
      ...copies.slice(-msgIds.length).flatMap(({ from, to, msgId, seqId, message }) => [
        { eventType: 0, from, to, msgId, seqId, message },
        { eventType: 2, from, to, msgId },
      ]),
    );
    for (const msgId of msgIds) await bob.waitForEvent('onMsgRevoked', { msgId });
    assert.deepEqual(messageRows(bob, "content like '%fleeting%'"), []);
    assert.equal(await unreadOf(bob, ann), unread);
  });

  await t.test("nobody takes back another session's message", async () => {
    const msgId = await fromAnn('safe');
    // Enough strangers that one shares the table of the message.
    const strangers = Array.from({ length: 50 }, (_, i) => `stranger${i}@one.test`);
    await pushToBob(
      ...strangers.flatMap((from) => [2, 3, 4].map((eventType) => ({ eventType, from, to: bob.address, msgId }))),
    );
    assert.deepEqual(stateOf(bob, msgId), [LIVE, '{"text":"safe"}']);
  });

  await t.test('a refusal, also of the second request, changes nothing here', async () => {
    const msgId = await fromAnn('kept');
    for (const [name, command, skip] of [['deleteMessage', 4, 0], ['revokeMessage', 5, 0], ['revokeMessage', 5, 1]]) {
      await service.call('gateway.fault', { kind: 'answer', match: { space: 1, command }, skip, code: 500 });
      assert.equal((await annAsks(name, msgId)).code, 500, name);
      assert.deepEqual(stateOf(ann, msgId), [LIVE, '{"text":"kept"}'], name);
    }
  });

  await t.test('no device made a key store or a database for its peer', () => {
    assert.equal(tablet.keyStoreFiles().length, ann.keyStoreFiles().length);
    assert.throws(() => tablet.query('select 1', `lvrx_${bob.address}.db`), /no database/);
  });
});

test('a revoke or a delete reaches another account of the same process at once', async (t) => {
  const world = await World.start(t);
  const [desk] = await world.loggedIn('ann@one.test');
  const bob = 'bob@one.test';
  await desk.ok('registerQuarid', { quarid: bob });
  await desk.ok('login', { quarid: bob });
  await desk.waitForEvent('onSyncQuaridInfo', { quarid: bob, SyncInfoType: 5 });

  const sessionId = desk.sessionWith(bob);
  const bobsSession = `${bob}:${desk.address}`;
  const stored = (database, msgId) => {
    const tables = Array.from({ length: 10 }, (_, shard) => `select msgId, aliveStatus from Message${shard}`);
    return desk.query(`select aliveStatus from (${tables.join(' union all ')}) where msgId = '${msgId}'`, database);
  };
  for (const [command, event, status] of [
    ['revokeMessage', 'onMsgRevoked', REVOKED],
    ['deleteMessage', 'onMsgDeleted', DELETED],
  ]) {
    await t.test(command, async () => {
      const { msgId } = await desk.cmd('createMessage', {
        from: desk.address, to: bob, chatType: 0, msgType: 0, bodyType: 1, content: { text: command },
      });
      await desk.ok('sendMessage', { msgId, sessionId });
      await desk.waitForEvent('onRecvMsg', { msgId });
      await desk.ok(command, { sessionId, msgId });
      // Bob's copy changes with the push, without a sync, and he is told.
      await desk.waitForEvent(event, { sessionId: bobsSession, msgId });
      assert.deepEqual(stored(`lvrx_${bob}.db`, msgId), [{ aliveStatus: status }]);
      assert.deepEqual(stored(`lvrx_${desk.address}.db`, msgId), [{ aliveStatus: status }]);
    });
  }
});

test('a withdrawal that comes before its message is kept for it', async (t) => {
  const world = await World.start(t);
  const { service } = world;
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const laptop = await world.secondDevice(bob);
  await laptop.login();
  const devices = [bob, laptop];
  /** Waits until bob's devices have handled what reached them before a text sent now. */
  const handled = async () => allHear(devices, 'onRecvMsg', await say(ann, bob, 'behind them'));

  // The messages' pushes come late to both of bob's devices, behind what becomes of them.
  await service.call('messages.options', { hold: true });
  const cases = [
    { text: 'revoked', state: REVOKED, withdraw: (msgId) => ann.ok('revokeMessage', { sessionId: ann.sessionWith(bob), msgId }) },
    { text: 'deleted', state: DELETED, withdraw: (msgId) => ann.ok('deleteMessage', { sessionId: ann.sessionWith(bob), msgId }) },
    {
      text: 'burned on a third device', state: BURNED, fields: { msgType: 1 },
      withdraw: (msgId) =>
        service.call('events.publish', { address: bob.address, event: { from: ann.address, to: bob.address, eventType: 3, msgId } }),
    },
  ];
  for (const each of cases) each.msgId = await say(ann, bob, each.text, each.fields);
  await service.call('messages.options', { hold: false });
  for (const { withdraw, msgId } of cases) await withdraw(msgId);
  await handled();
  assert.ok((await service.call('events.release', { address: bob.address })) >= cases.length);
  await handled();

  for (const device of devices) {
    const announced = await device.eventsSoFar('onRecvMsg');
    for (const { text, state, msgId } of cases) {
      assert.deepEqual(stateOf(device, msgId), [state, '{}'], text);
      // Announced once as it is listed; a deleted one is not listed.
      const states = announced.filter((it) => it.msgId === msgId).map((it) => it.aliveStatus);
      assert.deepEqual(states, state === DELETED ? [] : [state], text);
    }
    assert.equal(await unreadOf(device, ann), 2);
  }

  // A topic's reply revoked before it comes is kept out of the topic, and of its counters.
  const topicId = await topics.post(ann, 'plans', { to: [bob] });
  await Promise.all(devices.map((device) => device.waitForEvent('onRecvNewTopicMessage', ({ message }) => message.msgId === topicId)));
  await service.call('topics.options', { hold: true });
  const revoked = await topics.reply(ann, topicId, 'regretted');
  await service.call('topics.options', { hold: false });
  await ann.ok('revokeTopicReply', { sessionId: ann.sessionWith(topicId), msgId: revoked });
  /** Waits until bob's devices have handled the topic's events that reached them before a reply now. */
  const topicHandled = async () => {
    const behind = await topics.reply(ann, topicId, 'behind them');
    await Promise.all(devices.map((device) => device.waitForEvent('onRecvTopicReply', ({ reply }) => reply.msgId === behind)));
  };
  await topicHandled();
  await service.call('events.release', { address: bob.address });
  await topicHandled();
  for (const device of devices) {
    assert.deepEqual(stateOf(device, revoked), [REVOKED, '{}']);
    assert.deepEqual(await device.eventsSoFar('onRecvTopicReply', ({ reply }) => reply.msgId === revoked), []);
    assert.deepEqual(await topics.countersOf(device, topicId), [2, 2]);
  }
});

test("no stranger's flood of early withdrawals brings a revoked text back", async (t) => {
  const world = await World.start(t);
  const { service } = world;
  const [ann, bob, eve] = await world.loggedIn('ann@one.test', 'bob@one.test', 'eve@one.test');
  /** Waits until bob has handled what reached him before a text from eve now. */
  const handled = async () => bob.waitForEvent('onRecvMsg', { msgId: await say(eve, bob, 'behind them') });

  // Ann's texts come late, behind her revokes; the flood comes between the two, or before both.
  async function revokedBehind(flood, { texts = 1, floodFirst = false } = {}) {
    await service.call('messages.options', { hold: true });
    if (floodFirst) await flood();
    const msgIds = [];
    for (let i = 0; i < texts; i++) msgIds.push(await say(ann, bob, 'regretted secret'));
    for (const msgId of msgIds) await ann.ok('revokeMessage', { sessionId: ann.sessionWith(bob), msgId });
    if (!floodFirst) await flood();
    await service.call('messages.options', { hold: false });
    await handled();
    await service.call('events.release', { address: bob.address });
    await handled();
    return msgIds;
  }
  async function expectRevoked(msgIds) {
    for (const msgId of msgIds) {
      assert.deepEqual(stateOf(bob, msgId), [REVOKED, '{}']);
      const announced = await bob.eventsSoFar('onRecvMsg', { msgId });
      assert.deepEqual(announced.map((it) => it.aliveStatus), [REVOKED]);
    }
    assert.deepEqual(messageRows(bob, "content like '%secret%' or content like '%flood%'"), []);
    assert.equal(await unreadOf(bob, ann), 0);
    assert.equal((await page(bob, ann)).filter((it) => it.aliveStatus === LIVE).length, 0);
  }

  await t.test('her texts revoked by a stranger, each behind its revoke', async () => {
    const msgIds = await revokedBehind(async () => {
      for (let i = 0; i < 1005; i++) {
        const flood = await say(eve, bob, `flood ${i}`);
        await eve.ok('revokeMessage', { sessionId: eve.sessionWith(bob), msgId: flood });
      }
    });
    await expectRevoked(msgIds);
  });

  await t.test('revokes of ids that never come, pushed by a stranger', async () => {
    const msgIds = await revokedBehind(() =>
      service.call('events.publish', {
        address: bob.address,
        events: Array.from({ length: 1100 }, (_, i) => ({ eventType: 2, from: 'mallory@one.test', to: bob.address, msgId: `never${i}` })),
      }),
    );
    await expectRevoked(msgIds);
  });

  // Tens of thousands of senders, each no fuller than ann, after her revokes or before them; their
  // names sort after hers.
  const floods = [
    { why: 'after hers', texts: 1, floodFirst: false },
    { why: 'before hers', texts: 1, floodFirst: true },
    { why: 'after two of hers', texts: 2, floodFirst: false },
  ];
  for (const [n, { why, ...order }] of floods.entries()) {
    await t.test(`revokes of ids that never come, one from each of many strangers, ${why}`, async () => {
      const strangers = 20001;
      const msgIds = await revokedBehind(async () => {
        for (let first = 0; first < strangers; first += 2000) {
          const events = Array.from({ length: Math.min(2000, strangers - first) }, (_, i) => ({
            eventType: 2, from: `zed${n}x${first + i}@one.test`, to: bob.address, msgId: `never${first + i}`,
          }));
          await service.call('events.publish', { address: bob.address, events });
        }
      }, order);
      await expectRevoked(msgIds);
    });
  }
});

test('a wiped mail leaves nothing of it in any column, nor in the index', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const MAIL = 22;
  const msgId = await say(ann, bob, 'the secret part', { bodyType: MAIL, ext: { extTitle: 'Zanzibar plan' } });
  await bob.waitForEvent('onRecvMsg', { msgId });
  for (const user of [ann, bob]) {
    await user.ok('updateMessageExt', { sessionId: user.sessionWith(user === ann ? bob : ann), msgId, key: 'body', val: 'the secret part' });
  }
  // The index's own rows, read without its tokenizer.
  const index = (user) =>
    user.query('select * from Relation_content', `fts_${user.address}.sqlite`).filter((row) => /secret part|Zanzibar/.test(JSON.stringify(row)));
  for (const user of [ann, bob]) await waitUntil(() => index(user).length > 0, `${user.address} indexes the mail`);

  // The user's delete on one side, its notice on the other.
  await ann.ok('deleteMessage', { sessionId: ann.sessionWith(bob), msgId });
  await bob.waitForEvent('onMsgDeleted', { msgId });
  for (const user of [ann, bob]) {
    const [row] = messageRows(user, `msgId = '${msgId}'`);
    assert.equal(row.aliveStatus, DELETED, user.address);
    assert.doesNotMatch(JSON.stringify(row), /secret|Zanzibar/, user.address);
    assert.deepEqual([row.content, row.ext], ['{}', '{}'], user.address);
    await waitUntil(() => index(user).length === 0, `${user.address} drops the mail from the index`);
  }
});

test('the sender keeps the text of a burned message across a restart and a login', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const kept = (text) => [BURNED, JSON.stringify({ text })];
  /** Ann's message to be read once, which bob has; `meanwhile` runs before he burns it. */
  async function burned(text, meanwhile = async () => {}) {
    const msgId = await say(ann, bob, text, { msgType: 1 });
    await bob.waitForEvent('onRecvMsg', { msgId });
    await meanwhile();
    await bob.ok('burnMessage', { sessionId: bob.sessionWith(ann), msgId });
    return msgId;
  }
  /** Pages and fetches bring the message again. */
  async function broughtAgain(msgId) {
    await page(ann, bob);
    await ann.ok('getMessage', { sessionId: ann.sessionWith(bob), msgId });
  }

  await t.test('its notice first', async () => {
    const msgId = await burned('read once');
    await ann.waitForEvent('onMsgBurned', { msgId });
    assert.deepEqual(stateOf(ann, msgId), kept('read once'));
    await ann.restart();
    await ann.login();
    await broughtAgain(msgId);
    assert.deepEqual(stateOf(ann, msgId), kept('read once'));
  });

  await t.test('the login pull first', async () => {
    const msgId = await burned('read while away', () => ann.stop());
    ann.start();
    await ann.init();
    await ann.login();
    await broughtAgain(msgId);
    await waitUntil(() => stateOf(ann, msgId)[0] === BURNED, 'the burn reaches ann');
    assert.deepEqual(stateOf(ann, msgId), kept('read while away'));
  });

  // Her login's pull misses the burn's notice once, so a page brings the burn before the pull that
  // fills the hole brings its notice.
  await t.test('a page first', async () => {
    const msgId = await burned('read before its notice', () => ann.stop());
    await world.service.call('gateway.fault', { kind: 'drop', match: { space: 3, command: 9, sender: ann.address } });
    ann.start();
    await ann.init();
    await ann.cmd('login', { quarid: ann.address });
    await waitUntil(async () => {
      await page(ann, bob);
      return stateOf(ann, msgId)[0] === BURNED;
    }, 'a page brings the burn');
    assert.deepEqual(stateOf(ann, msgId), kept('read before its notice'));
    await ann.waitForEvent('onSyncQuaridInfo', { SyncInfoType: 5, code: 0 }, 150_000);
    await broughtAgain(msgId);
    assert.deepEqual(stateOf(ann, msgId), kept('read before its notice'));
  });
});

test("the session list's revoked last message is announced once", async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const msgId = await say(ann, bob, 'regretted');
  await bob.waitForEvent('onRecvMsg', { msgId });
  await ann.ok('revokeMessage', { sessionId: ann.sessionWith(bob), msgId });
  await bob.waitForEvent('onMsgRevoked', { msgId });
  for (let sync = 0; sync < 3; sync++) {
    await bob.ok('getSessionListFromServer', { quarids: [bob.address], archived: -1 });
    await bob.waitForEvent('onSyncSessionList');
  }
  assert.equal((await bob.eventsSoFar('onMsgRevoked', { msgId })).length, 1);
});

test('a burn notice of a message not to be read once burns nothing', async (t) => {
  const world = await World.start(t);
  const { service } = world;
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const chats = [{ kind: 'single', peer: ann, speak: async () => say(ann, bob, 'ordinary') }];
  for (const kind of ['c', 'd', 'n']) {
    const group = await Group.create(world, kind, ann);
    await group.admit(bob);
    chats.push({ kind, peer: group, speak: async () => (await group.say(ann, 'ordinary')).msgId });
  }
  for (const { kind, peer, speak } of chats) {
    const msgId = await speak();
    await bob.waitForEvent('onRecvMsg', { msgId });
    await service.call('events.publish', { address: bob.address, event: { eventType: 3, from: peer.address, to: bob.address, msgId } });
    const behind = await say(ann, bob, 'behind it');
    await bob.waitForEvent('onRecvMsg', { msgId: behind });
    assert.deepEqual(stateOf(bob, msgId), [LIVE, '{"text":"ordinary"}'], kind);
    assert.deepEqual(await bob.eventsSoFar('onMsgBurned', { msgId }), [], kind);
  }
});

test('a withdrawal that only the session list brings ends as the rule says', async (t) => {
  const world = await World.start(t);
  const { service } = world;
  const TRASHED = 3;
  const senders = ['ann', 'cat', 'dan', 'eve', 'fay', 'gus'].map((name) => `${name}@one.test`);
  const [bob, ...peers] = await world.loggedIn('bob@one.test', ...senders);
  const laptop = await world.secondDevice(bob);
  await laptop.login();
  const revoke = (peer, msgId) => peer.ok('revokeMessage', { sessionId: peer.sessionWith(bob), msgId });
  const burn = (peer, msgId) => laptop.ok('burnMessage', { sessionId: laptop.sessionWith(peer), msgId });
  const remove = (peer, msgId) => peer.ok('deleteMessage', { sessionId: peer.sessionWith(bob), msgId });
  // Each the last message of its own session. A restore shows the state that the trash kept.
  const cases = [
    { why: 'a revoke in the trash', withdraw: revoke, trashed: true, ends: [TRASHED, '{}'], restored: [REVOKED, '{}'] },
    { why: 'a revoke', withdraw: revoke, ends: [REVOKED, '{}'] },
    { why: 'a burn in the trash', withdraw: burn, once: true, trashed: true, ends: [TRASHED, '{}'], restored: [BURNED, '{}'] },
    { why: 'a burn', withdraw: burn, once: true, ends: [BURNED, '{}'] },
    { why: 'a delete in the trash', withdraw: remove, trashed: true, ends: [DELETED, '{}'] },
    { why: 'a delete', withdraw: remove, ends: [DELETED, '{}'] },
  ];
  for (const [n, each] of cases.entries()) {
    each.peer = peers[n];
    each.msgId = await say(each.peer, bob, `secret ${n}`, each.once ? { msgType: 1 } : {});
    await allHear([bob, laptop], 'onRecvMsg', each.msgId);
    if (each.trashed) await bob.ok('setMessageToTrashCan', { sessionId: bob.sessionWith(each.peer), messageId: each.msgId });
  }
  await bob.stop();
  for (const { withdraw, peer, msgId } of cases) await withdraw(peer, msgId);

  // His pulls never come back, so their notices cannot tell him.
  await service.call('gateway.fault', { kind: 'drop', times: -1, match: { space: 3, command: 9, sender: bob.address } });
  bob.start();
  await bob.init();
  await bob.cmd('login', { quarid: bob.address });
  await bob.waitForEvent('onSyncQuaridInfo', { SyncInfoType: 3 }, 150_000);
  // A second sync of the list changes nothing, and announces nothing again.
  await bob.ok('getSessionListFromServer', { quarids: [bob.address], archived: -1 });
  await bob.waitForEvent('onSyncSessionList');

  for (const { why, withdraw, msgId, ends } of cases) {
    assert.deepEqual(stateOf(bob, msgId), ends, why);
    const revoked = await bob.eventsSoFar('onMsgRevoked', { msgId });
    assert.equal(revoked.length, withdraw === revoke ? 1 : 0, why);
  }
  assert.deepEqual(messageRows(bob, "content like '%secret%'"), []);
  for (const { why, msgId, restored } of cases.filter((each) => each.restored)) {
    await bob.ok('restoreMessage', { myQuarid: bob.address, messageId: msgId });
    assert.deepEqual(stateOf(bob, msgId), restored, why);
  }
});
