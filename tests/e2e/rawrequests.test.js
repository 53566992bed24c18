'use strict';
// JavaScript's own gateway requests.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { World } = require('./support/world');

const SPACE = 77;

test('raw requests answer by result and by event', async (t) => {
  const world = await World.start(t);
  const { service } = world;
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const answer = (command, payload) =>
    service.call('gateway.fault', { kind: 'answer', match: { space: SPACE, command }, payload });
  const sent = async (filter) => (await service.call('gateway.frames.wait', filter))[0];
  const raw = (command) => ({ from: ann.address, to: bob.address, commandSpace: SPACE, command });

  await t.test('sendLvrxReq sends the header as given', async () => {
    const header = { packetId: 'p1', sender: ann.address, receiver: bob.address, topic: 't', at: 'a' };
    const request = { ...header, commandspace: SPACE, command: 0x10001, payload: '你好' };
    await answer(1, '{"code":500}');
    assert.deepEqual(await ann.cmd('sendLvrxReq', request), { code: 0, response: '{"code":500}' });
    const frame = await sent({ ...header, space: SPACE, command: 1 });
    assert.deepEqual([frame.text, frame.extraData, frame.verified], ['你好', '', true]);

    await answer(1, 'not JSON');
    const failure = await ann.cmd('sendLvrxReq', { ...request, packetId: 'p2' });
    assert.deepEqual([failure.code, failure.response], [4, undefined]);
  });

  await t.test('sendRawLvrx marks the packet and always gives the reply', async () => {
    await answer(2, 'not JSON');
    const { code, response } = await ann.cmd('sendRawLvrx', raw(2));
    assert.deepEqual([code, response], [4, 'not JSON']);
    const { extraData, packetId } = await sent({ space: SPACE, command: 2 });
    assert.equal(extraData, `{"type":"D000","msgId":"${packetId}"}`);
  });

  await t.test('sendRawLvrx is by default a sealed group operation', async () => {
    const match = { space: 1, command: 0x3000, receiver: bob.address };
    await service.call('gateway.fault', { kind: 'answer', match, code: 403 });
    const request = { from: ann.address, to: bob.address, payload: 'secret', extraData: '{"own":1}' };
    assert.equal(JSON.parse((await ann.ok('sendRawLvrx', request)).response).code, 403);
    const { encryptType, extraData } = await sent(match);
    assert.deepEqual([encryptType, extraData], [4, '{"own":1}']);
  });

  await t.test('sendRawLvrxAsync requests overtake each other', async () => {
    await service.call('gateway.fault', { kind: 'hold', match: { space: SPACE, command: 3 } });
    await answer(4, '{"code":200}');
    assert.deepEqual(await ann.cmd('sendRawLvrxAsync', raw(3)), { code: 0, desc: '' });
    await sent({ space: SPACE, command: 3 });
    await ann.ok('sendRawLvrxAsync', raw(4));
    const replied = (code) => (event) => event.code === 0 && JSON.parse(event.response).code === code;
    await ann.waitForEvent('onSendRawLvrxAsync', replied(200));
    await service.call('gateway.release');
    await ann.waitForEvent('onSendRawLvrxAsync', replied(404));
  });

  await t.test('and one that cannot be sent fails by its event alone', async () => {
    await ann.ok('sendRawLvrxAsync', {});
    const { response } = await ann.waitForEvent('onSendRawLvrxAsync', ({ code }) => code !== 0);
    assert.equal(response, '');
  });
});
