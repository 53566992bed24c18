'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { allHear, columnsOf, messageRows, page, say } = require('./support/chat');
const { World } = require('./support/world');

const [LIVE, TRASHED, DELETED] = [0, 3, 4];
const [MOVE, RESTORE, DELETE, LIST] = [8192, 8193, 8194, 8196];

test('the trash changes only when the server agrees', async (t) => {
  const world = await World.start(t);
  const { service } = world;
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const tablet = await world.secondDevice(ann);
  await tablet.login();
  const msgIds = [];
  for (let i = 0; i < 25; i++) msgIds.push(await say(bob, ann, `number ${i}`));
  await allHear([ann, tablet], 'onRecvMsg', msgIds.at(-1));

  const own = { sessionId: ann.sessionWith(bob), myQuarid: ann.address, quarid: ann.address };
  const ask = (name, params) => ann.cmd(name, { ...own, ...params });
  const countOf = (user, state) => messageRows(user, `aliveStatus = ${state}`).length;
  const requests = (command) => service.call('gateway.frames', { space: 1, command });
  const answer = (command, fault) =>
    service.call('gateway.fault', { kind: 'answer', match: { space: 1, command }, ...fault });

  /** The command is refused twice, which leaves the message as it is, and then moves it. */
  async function moves(name, command, params, msgId, state) {
    const before = columnsOf(ann, msgId, 'aliveStatus');
    for (const [code, desc] of [[500, 'no'], [201, 'server error']]) {
      await answer(command, { code, message: 'no' });
      assert.deepEqual(await ask(name, params), { code, desc }, name);
      assert.deepEqual(columnsOf(ann, msgId, 'aliveStatus'), before, name);
    }
    assert.equal((await ask(name, params)).code, 0, name);
    assert.deepEqual(columnsOf(ann, msgId, 'aliveStatus'), [state], name);
  }

  await t.test('in and out', async () => {
    const [messageId] = msgIds;
    assert.equal((await ask('getMessageIdsInTrashCan')).code, 10016);
    await moves('setMessageToTrashCan', MOVE, { messageId }, messageId, TRASHED);
    assert.equal((await ask('getMessageIdsInTrashCan')).code, 0);
    assert.equal((await page(ann, bob)).length, 24);
    await moves('restoreMessage', RESTORE, { messageId }, messageId, LIVE);
    await moves('setMessagesToTrashCan', MOVE, { messageIds: msgIds }, messageId, TRASHED);
    await moves('restoreMessages', RESTORE, { messageIds: [messageId, 'unknown'] }, messageId, LIVE);
  });

  await t.test('another device follows page by page', async () => {
    await tablet.ok('syncTrash', own);
    assert.equal(countOf(tablet, TRASHED), 24);
    assert.equal((await requests(LIST)).length, 3);
  });

  await t.test('a list that does not advance ends the sync', async () => {
    await answer(LIST, { times: -1, payload: { code: 200, data: [{ msgId: 'x', updateTime: 7 }] } });
    await tablet.ok('syncTrash', own);
    assert.equal((await requests(LIST)).length, 3 + 2);
  });

  await t.test('deleting unknown messages does not empty it', async () => {
    assert.equal((await ask('deleteTrash', { messageIds: ['unknown'] })).code, 0);
    assert.deepEqual(await requests(DELETE), []);
  });

  await t.test('deleting and emptying', async () => {
    await moves('deleteTrash', DELETE, { messageIds: [msgIds[1]] }, msgIds[1], DELETED);
    await moves('clearTrash', DELETE, {}, msgIds[2], DELETED);
    const copies = await service.call('messages.copies', { owner: ann.address, peer: bob.address });
    assert.deepEqual(copies.map(({ status }) => status), [LIVE, ...Array(24).fill(DELETED)]);
    assert.equal(countOf(ann, DELETED), 24);
  });
});

test("the trash list starts at the newest change, whatever the device's clock says", async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const tablet = await world.secondDevice(ann);
  await tablet.login();
  const messageId = await say(bob, ann, 'to the trash');
  await allHear([ann, tablet], 'onRecvMsg', messageId);
  await world.service.call('trash.clock', { aheadMs: 3_600_000 });
  const own = { sessionId: ann.sessionWith(bob), myQuarid: ann.address, quarid: ann.address };
  await ann.ok('setMessageToTrashCan', { ...own, messageId });
  await tablet.ok('syncTrash', own);
  assert.deepEqual(columnsOf(tablet, messageId, 'aliveStatus'), [TRASHED]);
});

test('a revoke or a burn follows a message into the trash and out of it', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const [REVOKED, BURNED] = [1, 2];
  const stateOf = (user, msgId) => columnsOf(user, msgId, 'aliveStatus', 'content');
  const delivered = async (text, fields) => {
    const msgId = await say(ann, bob, text, fields);
    await bob.waitForEvent('onRecvMsg', { msgId });
    return msgId;
  };
  const trash = (user, msgId) =>
    user.ok('setMessageToTrashCan', { sessionId: user.sessionWith(user === ann ? bob : ann), messageId: msgId });
  const restore = (user, msgId) => user.ok('restoreMessage', { myQuarid: user.address, messageId: msgId });
  // The command says only whether the trash holds anything.
  const trashCode = async (user) => (await user.cmd('getMessageIdsInTrashCan', { quarid: user.address })).code;
  const listed = async (user, peer) => (await page(user, peer, { pageSize: 100 })).map(({ msgId }) => msgId);

  // Revoked, then moved to the trash and back: still revoked.
  const regretted = await delivered('regretted');
  await ann.ok('revokeMessage', { sessionId: ann.sessionWith(bob), msgId: regretted });
  await bob.waitForEvent('onMsgRevoked', { msgId: regretted });
  for (const user of [ann, bob]) {
    await trash(user, regretted);
    await restore(user, regretted);
    assert.equal(stateOf(user, regretted)[0], REVOKED, user.address);
  }

  // Revoked while in the trash: the text goes, the message stays there, and comes back revoked.
  const kept = await delivered('kept in the trash');
  await trash(bob, kept);
  await ann.ok('revokeMessage', { sessionId: ann.sessionWith(bob), msgId: kept });
  await bob.waitForEvent('onMsgRevoked', { msgId: kept });
  assert.deepEqual(stateOf(bob, kept), [TRASHED, '{}']);
  assert.equal(await trashCode(bob), 0);
  assert.ok(!(await listed(bob, ann)).includes(kept));
  await restore(bob, kept);
  assert.deepEqual(stateOf(bob, kept), [REVOKED, '{}']);

  // Burned on another of Bob's devices while in the trash, and burned before it went there.
  const once = await delivered('read once', { msgType: 1 });
  await trash(bob, once);
  await world.service.call('events.publish', {
    address: bob.address,
    events: [{ from: ann.address, to: bob.address, eventType: 3, msgId: once }],
  });
  await bob.waitForEvent('onMsgBurned', { msgId: once });
  assert.deepEqual(stateOf(bob, once), [TRASHED, '{}']);
  await restore(bob, once);
  assert.deepEqual(stateOf(bob, once), [BURNED, '{}']);
  const twice = await delivered('read once more', { msgType: 1 });
  await bob.ok('burnMessage', { sessionId: bob.sessionWith(ann), msgId: twice });
  await trash(bob, twice);
  await bob.ok('restoreMessages', { myQuarid: bob.address, messageIds: [twice] });
  assert.deepEqual(stateOf(bob, twice), [BURNED, '{}']);
  assert.equal(await trashCode(bob), 10016);

  // A deleted message does not come back through the trash.
  const gone = await delivered('deleted');
  await bob.ok('deleteMessage', { sessionId: bob.sessionWith(ann), msgId: gone });
  await bob.ok('setMessagesToTrashCan', { sessionId: bob.sessionWith(ann), messageIds: [gone] });
  await bob.ok('restoreMessages', { myQuarid: bob.address, messageIds: [gone] });
  assert.deepEqual(stateOf(bob, gone), [DELETED, '{}']);
});

test('whole rows that an older release left in the Trash table keep nothing in the trash', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const sessionId = ann.sessionWith(bob);
  const msgIds = [];
  for (const text of ['first', 'second', 'third']) {
    const msgId = await say(bob, ann, text);
    await ann.waitForEvent('onRecvMsg', { msgId });
    msgIds.push(msgId);
  }
  await ann.ok('setMessagesToTrashCan', { sessionId, messageIds: msgIds });
  await ann.stop();
  // Such a release copied the trashed rows there while it listed the trash, and a crash left them.
  const copies = Array.from({ length: 10 }, (_, n) => `insert into Trash select * from Message${n} where aliveStatus = 3;`);
  ann.query(copies.join('\n'));
  ann.start();
  await ann.init();
  await ann.login();

  await ann.ok('restoreMessages', { myQuarid: ann.address, messageIds: msgIds.slice(0, 2) });
  assert.deepEqual(msgIds.map((msgId) => columnsOf(ann, msgId, 'aliveStatus')[0]), [LIVE, LIVE, TRASHED]);
  assert.deepEqual((await page(ann, bob)).map(({ msgId }) => msgId).sort(), msgIds.slice(0, 2).sort());
  // Nor does such a copy keep the text of what is still in the trash, or deleted later.
  assert.deepEqual(ann.query('select msgId from Trash'), []);
});
