'use strict';
// The resident memory of a process that has stored 50,000 messages of its own, as sends that failed
// while it was logged out, against one that has stored 10,000. A message that is stored must not
// also be held in memory.

const { World } = require('../tests/e2e/support/world');
const { report } = require('./support/report');

const PEER = 'peer@one.test';

/** Runs in the engine's process, from its source: sends `count` texts, which fail and are stored; the resident MiB. */
const storeFailedSends = (host, { from, to, count }) => {
  const sessionId = `${from}:${to}`;
  for (let i = 0; i < count; i++) {
    const draft = { from, to, chatType: 0, msgType: 0, bodyType: 1, content: { text: `text ${i}` } };
    const { msgId } = JSON.parse(host.command('createMessage', draft));
    const { code } = JSON.parse(host.command('sendMessage', { msgId, sessionId }));
    if (code === 0) throw new Error('a send succeeded while logged out');
  }
  return process.memoryUsage.rss() / 2 ** 20;
};

async function storeAccount(user, count) {
  await user.ok('logout', { quarid: user.address });
  const mib = await user.run(storeFailedSends, { from: user.address, to: PEER, count });
  await user.stop();
  return mib;
}

async function main() {
  const world = await World.start();
  try {
    const [few, many] = await world.loggedIn('few@one.test', 'many@one.test');
    const [small, large] = await Promise.all([storeAccount(few, 10_000), storeAccount(many, 50_000)]);
    report({ name: 'offline.memory', unit: 'MiB', value: large, floor: small, limit: 1.2 });
  } finally {
    await world.stop();
  }
}

main();
