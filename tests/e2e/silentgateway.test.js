'use strict';
// A gateway connection that stays open but carries nothing more is given up for a new one.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { say } = require('./support/chat');
const { World } = require('./support/world');

const PING = { space: 0, command: 1 };
// Pings every second, so that two unanswered ones take seconds rather than a minute.
const env = { LVRX_PING_INTERVAL: '1' };

async function connectionsOf(service, address) {
  return (await service.call('gateway.connections', { address, gateway: 'gateway' })).length;
}

const SILENCES = [
  ['leaves pings unanswered', (service) => service.call('gateway.options', { pong: false })],
  ['neither reads nor writes', (service, address) => service.call('gateway.silence', { address })],
];

for (const [why, silence] of SILENCES) {
  test(`a gateway that ${why} is left for a new connection, and pushes arrive again`, async (t) => {
    const world = await World.start(t);
    const { service } = world;
    const ann = await world.initialised('ann@one.test', { env });
    const [bob] = await world.loggedIn('bob@one.test');
    await ann.register();
    await ann.login();
    const { length: before } = await service.call('gateway.accepted', { gateway: 'gateway' });

    await silence(service, ann.address);
    // Pushed into the silence, it is pulled after the new connection's login.
    const during = await say(bob, ann, 'during the silence');
    await service.call('gateway.accepted.wait', { gateway: 'gateway', count: before + 1 });
    await service.call('gateway.options', { pong: true });
    // The silent connection may linger at the service; the message reaches the new one.
    const msgId = await say(bob, ann, 'after the silence');
    await ann.waitForEvent('onRecvMsg', { msgId });
    await ann.waitForEvent('onRecvMsg', { msgId: during });
    assert.match(ann.logs(), /no frame since 2 pings/);
  });
}

test('a gateway that answers pings keeps its connection', async (t) => {
  const world = await World.start(t);
  const { service } = world;
  const ann = await world.initialised('ann@one.test', { env });
  await ann.register();
  await ann.login();
  const { length: before } = await service.call('gateway.accepted', { gateway: 'gateway' });

  await service.call('gateway.frames.wait', { ...PING, count: 4 });
  assert.equal((await service.call('gateway.accepted', { gateway: 'gateway' })).length, before);
  assert.equal(await connectionsOf(service, ann.address), 1);
  assert.doesNotMatch(ann.logs(), /no frame since/);
});
