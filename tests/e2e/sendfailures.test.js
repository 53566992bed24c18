'use strict';

const assert = require('node:assert/strict');
const { describe, test } = require('node:test');
const { compose, messageRows, page, say, textOf } = require('./support/chat');
const { World } = require('./support/world');

const SEND = { space: 1, command: 1 };
const [SENT, FAILED, SENDING] = [1, 2, 3];

const statusesOf = (user, { msgId }) =>
  messageRows(user, `msgId = '${msgId}'`).map(({ status }) => status);

async function start(t) {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const fault = (details) => world.service.call('gateway.fault', { match: SEND, ...details });
  return { world, ann, bob, fault };
}

// Two at a time, because silence takes the whole time-out.
describe('a send', { concurrency: 2 }, () => {
  // The resend waits under the same packet id, so it would trip over a waiter left behind.
  const FAILURES = [
    ['silence', { kind: 'drop' }, 5],
    ['a dropped connection', { kind: 'refuse' }, 456],
    ['a reply that is not JSON', { kind: 'garble' }, 4],
    ["a refusal of the sender's copy", { kind: 'answer', code: 500, skip: 1 }, 500],
    ["a garbled reply to the sender's copy", { kind: 'garble', skip: 1 }, 4],
  ];
  for (const [what, details, code] of FAILURES) {
    test(`that meets ${what} fails with ${code}, and a resend leaves one row`, async (t) => {
      const { world, ann, bob, fault } = await start(t);
      const draft = await compose(ann, bob, 'once');
      await fault(details);
      assert.equal((await ann.cmd('sendMessage', draft)).code, code);
      assert.deepEqual(statusesOf(ann, draft), [FAILED]);
      if (details.kind === 'refuse') {
        const login = { space: 0, command: 101, sender: ann.address, count: 2 };
        await world.service.call('gateway.frames.wait', login);
        await ann.ok('login', { quarid: ann.address });
      }

      // Where the gateway has a copy already, it answers 463 and the number is fetched.
      await ann.ok('sendMessage', draft);
      await bob.waitForEvent('onRecvMsg', { msgId: draft.msgId });
      for (const user of [ann, bob]) {
        const rows = messageRows(user, 'bodyType = 1');
        assert.deepEqual(
          rows.map(({ msgId, status, seqId }) => [msgId, status, seqId]),
          [[draft.msgId, SENT, 1000]],
        );
      }
    });
  }

  test('that is forbidden leaves a notice that says who is', async (t) => {
    const { ann, bob, fault } = await start(t);
    for (const [code, message, key] of [
      [403, `${bob.address} is blocked`, 'other_forbidden'],
      [406, `${ann.address} is blocked`, 'your_domain_forbidden'],
    ]) {
      const draft = await compose(ann, bob, key);
      await fault({ kind: 'answer', code, message });
      assert.deepEqual(await ann.cmd('sendMessage', draft), { code, desc: message });
      assert.deepEqual(statusesOf(ann, draft), [FAILED]);
      await ann.waitForEvent('onRecvMsg', ({ content }) => content.includes(`"${key}"`));
    }
    const seqIds = messageRows(ann).map(({ seqId }) => seqId);
    assert.equal(new Set(seqIds).size, seqIds.length);
  });

  test("takes the gateway's id for its one row, and keeps its own when given none", async (t) => {
    const { ann, bob, fault } = await start(t);
    const answer = (data) => fault({ kind: 'answer', skip: 1, payload: { code: 200, data } });
    await answer({ msgId: 'renamed', seqId: 1 });
    await say(ann, bob, 'first');
    await answer({ seqId: 2 });
    const kept = await say(ann, bob, 'second');
    assert.deepEqual(
      messageRows(ann, 'bodyType = 1').map(({ msgId, status }) => [msgId, status]),
      [
        ['renamed', SENT],
        [kept, SENT],
      ],
    );
  });

  test('that a kill interrupts counts as failed after the restart', async (t) => {
    const { world, ann, bob, fault } = await start(t);
    const draft = await compose(ann, bob, 'interrupted');
    await fault({ kind: 'drop' });
    const sending = ann.cmd('sendMessage', draft).catch(() => {});
    await world.service.call('gateway.frames.wait', SEND);
    await ann.kill();
    await sending;
    assert.deepEqual(statusesOf(ann, draft), [SENDING]);

    await ann.restart();
    assert.deepEqual((await page(ann, bob)).map((m) => [textOf(m), m.status]), [
      ['interrupted', FAILED],
    ]);
    assert.equal((await ann.cmd('sendMessage', draft)).code, 10010, 'not logged in');
    await ann.login();
    await ann.ok('sendMessage', draft);
    assert.deepEqual(statusesOf(ann, draft), [SENT]);
  });

  // The failed send is then held as its row alone, and the resend reads it back.
  test('that is refused is stored, and its resend may change the text', async (t) => {
    const { ann, bob, fault } = await start(t);
    const draft = await compose(ann, bob, 'first');
    await fault({ kind: 'answer', code: 500 });
    assert.equal((await ann.cmd('sendMessage', draft)).code, 500);
    assert.deepEqual(statusesOf(ann, draft), [FAILED]);

    await ann.ok('sendMessage', { ...draft, content: '{"text":"second"}' });
    assert.equal(textOf(await bob.waitForEvent('onRecvMsg', { msgId: draft.msgId })), 'second');
    assert.deepEqual(
      messageRows(ann, 'bodyType = 1').map(({ status, content }) => [status, JSON.parse(content).text]),
      [[SENT, 'second']],
    );
  });

  // A delete leaves the row erased; sending that again would give the peer an empty message.
  test('that is refused and then deleted is not sent again, before or after a restart', async (t) => {
    const { ann, bob, fault } = await start(t);
    const drafts = [];
    for (const text of ['kept', 'restarted']) {
      const draft = await compose(ann, bob, text);
      await fault({ kind: 'answer', code: 500 });
      assert.equal((await ann.cmd('sendMessage', draft)).code, 500);
      await ann.ok('deleteMessage', draft);
      drafts.push(draft);
    }
    const notFound = { code: -1, desc: 'msgId not found' };
    assert.deepEqual(await ann.cmd('sendMessage', drafts[0]), notFound);
    await ann.restart();
    await ann.login();
    assert.deepEqual(await ann.cmd('sendMessage', drafts[1]), notFound);

    const later = await say(ann, bob, 'later');
    await bob.waitForEvent('onRecvMsg', { msgId: later });
    assert.deepEqual(messageRows(bob, 'bodyType = 1').map(({ msgId }) => msgId), [later]);
    for (const draft of drafts) assert.deepEqual(statusesOf(ann, draft), [FAILED]);
  });

  test('never falls back to e-mail because the hosts service is down', async (t) => {
    const { world, ann } = await start(t);
    const [cat] = await world.loggedIn('cat@two.test');
    const match = { path: '/domains/two.test/hosts' };
    const draft = await compose(ann, cat, 'private');
    // The lookup failed, which says nothing of whether the address has a key.
    for (const [details, desc] of [
      [{ kind: 'refuse' }, 'the hosts service cannot be reached'],
      [{ kind: 'answer', status: 503 }, "the hosts service's reply cannot be read"],
    ]) {
      await world.service.call('http.fault', { ...details, match, times: -1 });
      assert.deepEqual(await ann.cmd('sendMessage', draft), { code: 4, desc });
      assert.deepEqual(statusesOf(ann, draft), [FAILED]);
      await world.service.call('http.fault.clear');
    }
    assert.deepEqual(await world.service.call('gateway.frames', { space: 12 }), []);
    assert.deepEqual(await world.service.call('gateway.frames', SEND), []);
    assert.equal((await ann.ok('getSession', draft)).isEmail, false);

    await ann.ok('sendMessage', draft);
    assert.equal(textOf(await cat.waitForEvent('onRecvMsg', { msgId: draft.msgId })), 'private');
  });
});
