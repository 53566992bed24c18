'use strict';
// Replies, revokes, deletes, pins and session settings in each kind of group.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { allHeard } = require('./support/announced');
const { allHear, columnsOf, reply, textOf } = require('./support/chat');
const { Group } = require('./support/groups');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const [REVOKED, DELETED] = [1, 4];

test("a group's members see what becomes of its messages", async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');

  for (const kind of ['c', 'n', 'd']) {
    const group = await Group.create(world, kind, ann);
    await group.admit(bob);
    async function told(text, fields) {
      const { msgId } = await group.say(ann, text, fields);
      await allHeard([bob], msgId);
      return msgId;
    }
    async function takeBack(command, msgId, event, state) {
      await group.ok(ann, command, { msgId });
      await allHear([bob], event, msgId);
      assert.deepEqual(columnsOf(bob, msgId, 'aliveStatus', 'content'), [state, '{}']);
      assert.deepEqual(columnsOf(ann, msgId, 'aliveStatus'), [state]);
    }

    await t.test(`${kind}: a reply and its revoke`, async () => {
      const parent = await told('parent');
      const msgId = await reply(ann, group, parent, 'child', { chatType: group.chatType });
      const [child] = await allHeard([bob], msgId);
      assert.equal(textOf(child), 'child');
      const counters = () => [ann, bob].map((user) => columnsOf(user, parent, 'replyCount', 'unreadReplyCount'));
      assert.deepEqual(counters(), [[1, 0], [1, 1]]);
      await takeBack('revokeMessage', msgId, 'onMsgRevoked', REVOKED);
      assert.deepEqual(counters(), [[0, 0], [0, 0]]);
    });

    if (kind === 'd') {
      await t.test('d: a delete stays on this device', async () => {
        const msgId = await told('mine');
        await world.service.call('gateway.frames.clear');
        await group.ok(ann, 'deleteMessage', { msgId });
        assert.deepEqual(columnsOf(ann, msgId, 'aliveStatus'), [DELETED]);
        assert.deepEqual(await world.service.call('gateway.frames', { json: { body: { msgId } } }), []);
      });
      continue;
    }

    await t.test(`${kind}: deleting a mention recounts the mentions`, async () => {
      const msgId = await told('look', { atQuarids: bob.address });
      await group.event(bob, 'onGroupAtMsgCountChanged', { count: 1 });
      await group.history(bob); // Asks the server for the count.
      await group.event(bob, 'onGroupAtMsgCountChanged', { count: 1 });
      await takeBack('deleteMessage', msgId, 'onMsgDeleted', DELETED);
      await group.event(bob, 'onGroupAtMsgCountChanged', { count: 0 });
    });

    await t.test(`${kind}: pinning`, async () => {
      const msgId = await told('important');
      for (const isSticked of [true, false]) {
        await group.ok(ann, 'stickTopMsg', { msgId, isTop: Number(isSticked) });
        await bob.waitForEvent('onMsgSticked', { isSticked, message: { msgId } });
        assert.equal(group.rows(bob, 'Session')[0].stickMsgId, isSticked ? msgId : '');
      }
    });

    await t.test(`${kind}: archiving and muting`, async () => {
      await group.ok(bob, 'setSessionArchiveStatus', { isArchive: 1 });
      await group.event(bob, 'onSessionArchived', { isArchived: true });
      await group.ok(bob, 'setSessionDisturbStatus', { isDisturb: 1 });
      assert.equal((await group.ok(bob, 'getSession')).status & 0x44, 0x44);
      assert.equal((await group.ok(bob, 'getSessionDisturbStatusFromServer')).isDisturb, 1);
    });
  }
});

test('a mention counts for the members that it names until they read it', async (t) => {
  const world = await World.start(t);
  const [ann, bob, cat] = await world.loggedIn('ann@one.test', 'bob@one.test', 'cat@one.test');

  for (const kind of ['c', 'n']) {
    await t.test(kind, async () => {
      const group = await Group.create(world, kind, ann, { id: `mentions-${kind}` });
      await group.admit(bob, cat);
      const counts = async (user) =>
        (await group.eventsSoFar(user, 'onGroupAtMsgCountChanged')).map(({ count }) => count);
      // Each page load asks the server for the count.
      async function serverCount(user) {
        const before = (await counts(user)).length;
        await group.history(user);
        let seen;
        await waitUntil(async () => (seen = await counts(user)).length > before);
        return seen.at(-1);
      }
      const stored = async (user) => (await group.ok(user, 'getSession')).groupAtMsgCount;

      for (const atQuarids of [bob.address, `${cat.address},${bob.address}`]) {
        const { msgId } = await group.say(ann, 'look', { atQuarids });
        await allHeard([bob, cat], msgId);
      }
      await group.event(bob, 'onGroupAtMsgCountChanged', { count: 2 });
      assert.deepEqual(await counts(cat), [1]);
      assert.equal(await serverCount(cat), 1);
      assert.equal(await serverCount(ann), 0);
      assert.deepEqual(await counts(ann), [0], 'the sender is not mentioned');

      // The page of mentions is where they are read.
      const { msgList } = await group.ok(bob, 'getMessageList', { pageSize: 50, atFlag: 1 });
      assert.equal(msgList.length, 2);
      await group.event(bob, 'onGroupAtMsgCountChanged', { count: 0 });
      assert.deepEqual([await stored(bob), await stored(cat)], [0, 1]);
      // The server hears nothing of that page; its count does not bring them back.
      assert.equal(await serverCount(bob), 0);
      await group.ok(bob, 'enterSession');
      await group.ok(bob, 'quitSession');
      assert.equal(await serverCount(bob), 0);
      const { msgId } = await group.say(ann, 'again', { atQuarids: bob.address });
      await allHear([bob], 'onRecvMsg', msgId);
      assert.equal(await serverCount(bob), 1);
    });
  }
});
