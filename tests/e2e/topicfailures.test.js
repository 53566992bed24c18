'use strict';
// Posts and replies that do not reach everybody, and sending them again.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { countersOf, draftPost, draftReply, post, repliesOf, topicRow } = require('./support/topics');
const { World } = require('./support/world');

test('failed posts and replies', async (t) => {
  const world = await World.start(t);
  await world.service.call('router.move', { domain: 'two.test' });
  const [ann, bob, cat] = await world.loggedIn('ann@one.test', 'bob@one.test', 'cat@two.test');
  const fault = (match, options) =>
    world.service.call('gateway.fault', { ...options, match: { space: 14, ...match } });
  const framesOf = ({ msgId }) => world.service.call('gateway.frames', { packetId: msgId });
  const stateOf = ({ msgId }) => Object.values(topicRow(ann, msgId, 'status, seqId'));

  await t.test('a gateway that is down fails the post, and the resend ends as sent', async () => {
    const cases = [
      { gateway: 'gateway2', failure: { kind: 'refuse' }, desc: cat.address },
      { gateway: 'gateway', failure: { kind: 'answer', code: 500 }, desc: 'bob@one.test,ann@one.test' },
    ];
    for (const [index, { gateway, failure, desc }] of cases.entries()) {
      const draft = await draftPost(ann, 'lunch?', { to: [bob, cat] });
      await fault({ command: 1, gateway }, failure);
      const answer = await ann.cmd('postTopicMessage', draft);
      assert.notEqual(answer.code, 0);
      assert.equal(answer.desc, desc);
      assert.deepEqual(stateOf(draft), [2, index * 1000 + 1]);

      assert.deepEqual(await ann.cmd('postTopicMessage', draft), { code: 0, desc: '' });
      assert.deepEqual(stateOf(draft), [1, (index + 1) * 1000]);
      for (const user of [bob, cat]) {
        await user.waitForEvent('onRecvNewTopicMessage', { message: { msgId: draft.msgId } });
      }
    }
  });

  await t.test('a read-back that finds nothing keeps the draft whole', async () => {
    const draft = await draftPost(ann, 'still here', { to: [bob] });
    await fault({ command: 1 }, { kind: 'answer', code: 463 });
    assert.equal((await ann.cmd('postTopicMessage', draft)).code, 10016);
    await ann.ok('postTopicMessage', draft);
    const message = { msgId: draft.msgId, content: '{"text":"still here"}' };
    await bob.waitForEvent('onRecvNewTopicMessage', { message });
  });

  await t.test('recipients that cannot be served are named', async () => {
    // Once the engine has looked this address up, it knows its gateway but no key.
    await world.service.call('registration.publish', { address: 'nokey@one.test', publicKey: '' });
    await ann.cmd('postTopicMessage', await draftPost(ann, 'hello?', { to: ['nokey@one.test'] }));
    const cases = [
      { to: [bob, 'nokey@one.test'], code: 10004, desc: 'nokey@one.test', sent: 0, status: 2 },
      { to: [bob, 'eve@one.test'], code: 14, desc: 'eve@one.test', sent: 1, status: 2 },
      { to: [bob], cc: [bob], code: 10029, desc: '', sent: 0 },
      { to: [bob, ann], code: 10030, desc: '', sent: 0 },
    ];
    for (const { code, desc, sent, status, ...recipients } of cases) {
      const draft = await draftPost(ann, 'lunch?', recipients);
      assert.deepEqual(await ann.cmd('postTopicMessage', draft), { code, desc });
      assert.equal((await framesOf(draft)).length, sent, `code ${code}`);
      assert.equal(topicRow(ann, draft.msgId)?.status, status, `code ${code}`);
    }
  });

  await t.test('a reply is counted once however often it is sent', async () => {
    const topicId = await post(ann, 'lunch?', { to: [bob, cat] });
    const states = async () =>
      (await repliesOf(ann, topicId)).map(({ status, seqId }) => [status, seqId]);
    const draft = await draftReply(ann, topicId, 'at noon');
    await fault({ command: 2, gateway: 'gateway2' }, { kind: 'answer', code: 503, times: 2 });
    for (let attempt = 0; attempt < 2; attempt++) {
      assert.deepEqual(await ann.cmd('replyTopic', draft), { code: 503, desc: cat.address });
    }
    await ann.ok('replyTopic', draft);
    assert.deepEqual(await states(), [[1, 1000]]);
    assert.deepEqual(await countersOf(ann, topicId), [1, 0]);

    const atQuarids = 'nokey@one.test,bob@one.test,eve@nowhere.example';
    const partly = await draftReply(ann, topicId, 'or later', { atQuarids });
    assert.deepEqual(await ann.cmd('replyTopic', partly), {
      code: 0,
      desc: 'eve@nowhere.example;nokey@one.test',
    });
    await bob.waitForEvent('onRecvTopicReply', { reply: partly });
    assert.equal((await ann.cmd('replyTopic', await draftReply(ann, 'unknown', 'hm'))).code, 10017);
  });

  await t.test('a send that only the own gateway took gets its number when fetched', async () => {
    const draft = await draftPost(ann, 'lunch?', { to: [bob, cat] });
    await fault({ gateway: 'gateway2' }, { kind: 'answer', code: 503, times: 2 });
    assert.equal((await ann.cmd('postTopicMessage', draft)).code, 503);
    const [, localSeqId] = stateOf(draft);
    await ann.ok('getTopicMessageListFromServer', { quarid: ann.address });
    const [, seqId] = stateOf(draft);
    assert.deepEqual([localSeqId % 1000 > 0, seqId % 1000], [true, 0]);

    assert.equal((await ann.cmd('replyTopic', await draftReply(ann, draft.msgId, 'hm'))).code, 503);
    assert.deepEqual((await repliesOf(ann, draft.msgId)).map((each) => each.seqId), [1000]);
  });

  await t.test('a send that a crash interrupted is listed as failed', async () => {
    const draft = await draftPost(ann, 'lunch?', { to: [bob] });
    await fault({ command: 1 }, { kind: 'drop' });
    const interrupted = assert.rejects(ann.cmd('postTopicMessage', draft));
    await world.service.call('gateway.frames.wait', { packetId: draft.msgId });
    await ann.kill();
    await interrupted;
    await ann.restart();
    const { messages } = await ann.ok('getTopicMessageList', { quarid: ann.address });
    assert.equal(messages.find(({ msgId }) => msgId === draft.msgId).status, 2);
  });
});
