'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { encodeFrame } = require('../service/core/frames');
const { seal } = require('../service/crypto');
const { messageRows, say, textOf } = require('./support/chat');
const { World } = require('./support/world');

const EVE = 'eve@one.test';

test('hostile events change nothing, and the next good message arrives', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const bobsKey = await world.service.call('keys.get', { address: bob.address });
  const push = (payload) => world.service.call('gateway.push', { address: bob.address, payload });

  /** What the gateway would push for a frame of `sender`, who writes the payload as they like. */
  function eventFrom(sender, msgId, payload) {
    const message = { to: bob.address, body_type: 1, content: '{"text":"evil"}', ...payload };
    const frame = encodeFrame({
      space: 1,
      command: 1,
      sender,
      receiver: bob.address,
      encryptType: 4,
      payload: seal(bobsKey, Buffer.from(JSON.stringify(message))),
    });
    const carried = frame.toString('base64url');
    return { eventType: 0, from: sender, to: bob.address, msgId, seqId: 50, message: carried };
  }

  const msgId = await say(ann, bob, 'genuine');
  await bob.waitForEvent('onRecvMsg', { msgId });
  await bob.ok('clearUnreadCount', { sessionId: bob.sessionWith(ann) });
  const [genuine] = await world.service.call('events.log', { address: bob.address });
  const before = messageRows(bob);

  const cut = Buffer.from(genuine.message, 'base64url').subarray(0, 20).toString('base64url');
  const unreadable = encodeFrame({ space: 1, command: 1, encryptType: 4, payload: 'noise' });
  const HOSTILE = [
    // Garbage.
    'not json',
    [genuine],
    { ...genuine, msgId: 'a', message: '%%%' },
    { ...genuine, msgId: 'b', message: cut },
    { ...genuine, msgId: 'c', message: unreadable.toString('base64url') },
    { eventType: 0, groupQuarid: 'team@one.test', to: bob.address, message: 'AAAA' },
    // Mistyped members.
    { ...genuine, msgId: 'd', eventType: 'zero' },
    { ...genuine, msgId: 'e', message: { frame: [] } },
    { ...genuine, msgId: null },
    { ...genuine, seqId: 'seven' },
    { ...genuine, timestamp: [] },
    { eventType: -1, from: {}, to: [] },
    eventFrom(EVE, 'f', { from: { address: ann.address } }),
    // Forgeries: in another's name, in the own name, and under another message's id.
    eventFrom(EVE, 'g', { from: ann.address }),
    eventFrom(EVE, 'h', { from: bob.address, to: ann.address }),
    eventFrom(EVE, 'i', { from: bob.address, to: EVE }),
    eventFrom(EVE, 'j', { from: ann.address, to: EVE }),
    eventFrom(EVE, msgId, { from: EVE }),
    // A replay.
    genuine,
  ];
  for (const payload of HOSTILE) await push(payload);

  // Eve writes all of a packet that she has relayed, or sends as if she were a group's server.
  const asAnn = { from: ann.address, to: bob.address, body_type: 1, content: '{"text":"evil"}' };
  const inGroup = { appQuarid: ann.address, message: JSON.stringify({ ...asAnn, msg_id: 'k' }) };
  const inFrame = eventFrom(ann.address, 'l', asAnn);
  const publish = (event, header) =>
    world.service.call('events.publish', { address: bob.address, event, header });
  for (const packet of [
    { eventType: 0, ...inGroup },
    { ...inFrame, eventType: 18, parentMsgId: msgId },
    { eventType: 53, from: EVE, status: 1 },
    { eventType: 1, eventSeqId: 1e9 },
  ]) {
    await publish(eventFrom(EVE, 'relayed', packet), { extraData: '{"type":"2"}' });
  }
  const asGroupServer = (from, body) => {
    const packet = eventFrom(from, '', { type: 'RB01E', body }).message;
    return publish({ eventType: 52, from, to: bob.address, packet });
  };
  await asGroupServer(EVE, inGroup);
  await asGroupServer(EVE, inFrame);
  // Group events have an order of their own. Once this one is announced, those are done.
  const group = 'g.last@one.test';
  const last = JSON.stringify({ ...asAnn, msg_id: 'end', content: '{"text":"end"}' });
  await asGroupServer(group, { appQuarid: group, message: last });
  await bob.waitForEvent('onRecvMsg', { msgId: 'end' });
  await bob.ok('deleteSession', { sessionId: bob.sessionWith(group) });

  // Chat events are handled in order, so once this one is announced the others are done.
  const next = await say(ann, bob, 'still here');
  assert.equal(textOf(await bob.waitForEvent('onRecvMsg', { msgId: next })), 'still here');
  assert.deepEqual(messageRows(bob, `msgId not in ('end', '${next}')`), before);
  assert.deepEqual(bob.query('select talkerQuarid, unreadCount from Session'), [
    { talkerQuarid: ann.address, unreadCount: 1 },
  ]);
  const announced = (await bob.eventsSoFar('onRecvMsg')).map(textOf);
  assert.deepEqual(announced, ['genuine', 'end', 'still here']);
  assert.deepEqual(bob.query(`select quarid from Contact where quarid = '${EVE}'`), []);

  // The forgeries were refused for what they claim: the same frame in Eve's own name arrives.
  await push(eventFrom(EVE, 'honest', { from: EVE }));
  await bob.waitForEvent('onRecvMsg', { msgId: 'honest', sessionId: bob.sessionWith(EVE) });

  // Nor does a replay bring back what the user has erased.
  await bob.ok('clearMessages', { sessionId: bob.sessionWith(ann) });
  await push({ ...genuine, timestamp: genuine.timestamp + 1 });
  await bob.waitForEvent('onRecvMsg', { msgId: await say(ann, bob, 'last') });
  const [erased] = messageRows(bob, `msgId = '${msgId}'`);
  assert.deepEqual([erased.aliveStatus, erased.content.includes('genuine')], [4, false]);
  assert.equal((await bob.eventsSoFar('onRecvMsg', { msgId })).length, 1);

  // And no made-up event number hides what arrives while the user is away.
  await bob.stop();
  const missed = await say(ann, bob, 'missed');
  await bob.restart();
  await bob.login();
  await bob.waitForEvent('onRecvMsg', { msgId: missed });
});
