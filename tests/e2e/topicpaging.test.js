'use strict';
// A device that has missed everything pages through topics and replies. It does not log in, so
// no sync fills its database behind the test's back.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { post, repliesOf, reply, textOf } = require('./support/topics');
const { World } = require('./support/world');

const COUNT = 11;
const PAGE_SIZE = 3;

// The numbers that the pages hold, ascending, going on from the edge of each page until one is empty.
async function walk(readPage, forward, anchor) {
  const seen = [];
  for (let page; (page = await readPage(anchor, forward)).length > 0; ) {
    seen[forward ? 'push' : 'unshift'](...page.map(textOf));
    anchor = page.at(forward ? -1 : 0);
    assert.ok(seen.length <= COUNT, `repeats itself: ${seen}`);
  }
  return seen;
}

test('paging on a fresh device', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const requests = async (command) =>
    (await world.service.call('gateway.frames', { space: 14, command })).length;
  const spoil = (which) => world.service.call('topics.spoil', { address: bob.address, ...which });
  const topicIds = {};
  for (let n = 1; n <= COUNT; n++) topicIds[n] = await post(ann, n, { to: [bob] });

  await t.test('topics', async () => {
    await bob.waitForEvent('onRecvNewTopicMessage', { message: { msgId: topicIds[COUNT] } });
    await bob.ok('deleteTopicMessage', { sessionId: bob.sessionWith(topicIds[4]) });
    await spoil({ topicId: topicIds[6] });
    const pagesOf = (device) => async (anchor, forward) => {
      const params = { lastSessionId: anchor?.sessionId, pageSize: PAGE_SIZE, forward };
      return (await device.ok('getTopicMessageList', { quarid: bob.address, ...params })).messages ?? [];
    };
    const fetchOne = async (device, n) =>
      (await device.ok('getTopicMessageFromServer', { sessionId: bob.sessionWith(topicIds[n]) })).message;

    // What a device happens to hold of the far end must not make it skip the middle.
    const backward = await world.secondDevice(bob);
    const [, , , newest] = await Promise.all([1, 2, 3, COUNT].map((n) => fetchOne(backward, n)));
    assert.deepEqual(await walk(pagesOf(backward), 0), [1, 2, 3, 5, 7, 8, 9, 10, 11]);

    const forward = await world.secondDevice(bob);
    const [oldest] = await Promise.all([1, 10, COUNT].map((n) => fetchOne(forward, n)));
    assert.deepEqual(await walk(pagesOf(forward), 1, oldest), [2, 3, 5, 7, 8, 9, 10, 11]);

    const asked = await requests(6);
    assert.deepEqual((await pagesOf(backward)(newest, 0)).map(textOf), [8, 9, 10]);
    assert.equal(await requests(6), asked);
  });

  await t.test('replies', async () => {
    const devices = [await world.secondDevice(bob), await world.secondDevice(bob)];
    // Two topics with the same holes: each needs placeholders of its own.
    for (const topicId of [topicIds[1], topicIds[2]]) {
      const msgIds = {};
      for (let n = 1; n <= COUNT; n++) msgIds[n] = await reply(ann, topicId, n);
      await ann.ok('revokeTopicReply', { sessionId: ann.sessionWith(topicId), msgId: msgIds[4] });
      await spoil({ topicId, msgId: msgIds[7] });
      const pagesOf = (device) => (anchor, forward) =>
        repliesOf(device, topicId, { lastMsgId: anchor?.msgId, pageSize: PAGE_SIZE, forward });

      for (const [forward, device] of devices.entries()) {
        assert.deepEqual(await walk(pagesOf(device), forward), [1, 2, 3, 5, 6, 8, 9, 10, 11]);
      }
      const asked = await requests(5);
      const acrossHoles = await pagesOf(devices[0])({ msgId: msgIds[8] }, 0);
      assert.deepEqual(acrossHoles.map(textOf), [3, 5, 6]);
      assert.equal(await requests(5), asked);
    }

    // A reply deleted here stays hidden, although the gateway refused and still lists it.
    const [device] = devices;
    const newestPage = () => repliesOf(device, topicIds[1], { pageSize: PAGE_SIZE });
    const { sessionId, msgId } = (await newestPage()).at(-1);
    const refusal = { kind: 'answer', code: 500, match: { space: 14, command: 3 } };
    await world.service.call('gateway.fault', refusal);
    assert.equal((await device.cmd('deleteTopicReply', { sessionId, msgId })).code, 500);
    assert.deepEqual((await newestPage()).map(textOf), [8, 9, 10]);
  });
});
