'use strict';
// What a stranger's huge texts cost the receiving process in memory: the peak above idle for one
// text against its size, the peak for eight in a row against the peak for one, and what is still
// resident a few seconds later against idle. Then the peak for one such text in an N-group, whose
// messages come as frames inside the group service's events, in a receiver of its own.

const { Group } = require('../tests/e2e/support/groups');
const { World } = require('../tests/e2e/support/world');
const { hugeText, memory } = require('./support/memory');
const { report } = require('./support/report');

const TEXT_MIB = 10;
const IN_A_ROW = 8;
const SETTLE_MS = 5000;

/** Runs in the receiver's process: polls, dropping the events, until `count` texts are announced. */
async function receive({ engine, require }, count) {
  const { setTimeout: sleep } = require('node:timers/promises');
  while (count > 0) {
    const event = engine.GetDataAction('event');
    if (event === '') await sleep(2);
    else if (event.startsWith('{') && event.includes('"onRecvMsg"')) count--;
  }
}

/** The receiver's peak MiB while `count` huge texts arrive one after another. */
async function peakFor(sender, receiver, count) {
  const say = async (text) => {
    const message = { from: sender.address, to: receiver.address, chatType: 0, msgType: 0, bodyType: 1 };
    const { msgId } = await sender.cmd('createMessage', { ...message, content: { text } });
    await sender.ok('sendMessage', { msgId, sessionId: sender.sessionWith(receiver) });
  };
  return peakWhile(receiver, count, say);
}

/** The receiver's peak MiB while `say` sends `count` huge texts that it receives. */
async function peakWhile(receiver, count, say) {
  await receiver.run(memory, true);
  const received = receiver.run(receive, count);
  for (let n = 0; n < count; n++) await say(hugeText(`huge${count}x${n}`, TEXT_MIB));
  await received;
  return (await receiver.run(memory, false)).peak;
}

/** The peak above idle of a receiver of its own while one huge text arrives in an N-group. */
async function peakInGroup(world) {
  const [bob, dan] = await world.loggedIn('bob@one.test', 'dan@one.test');
  const group = await Group.create(world, 'n', bob);
  await group.admit(dan);
  const { msgId } = await group.say(dan, 'hello');
  await bob.waitForEvent('onRecvMsg', { msgId });
  await bob.run((host) => host.stopPolling());
  await bob.run(receive, 0);
  const idle = (await bob.run(memory, true)).resident;
  return (await peakWhile(bob, 1, (text) => group.say(dan, text))) - idle;
}

async function main() {
  const world = await World.start();
  try {
    await world.service.call('gateway.options', { verify: false, record: false });
    const [ann, eve] = await world.loggedIn('ann@one.test', 'eve@one.test');
    await ann.run((host) => host.stopPolling());
    await ann.run(receive, 0);
    const idle = (await ann.run(memory, true)).resident;

    const one = (await peakFor(eve, ann, 1)) - idle;
    const eight = (await peakFor(eve, ann, IN_A_ROW)) - idle;
    await new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
    const after = (await ann.run(memory, false)).resident;
    const inGroup = await peakInGroup(world);

    const unit = 'MiB';
    report({ name: 'hugetexts.peakForOne', unit, value: one, floor: TEXT_MIB, limit: 8 });
    report({ name: 'hugetexts.peakForEight', unit, value: eight, floor: one, limit: 1.2 });
    report({ name: 'hugetexts.residentAfter', unit, value: after, floor: idle, limit: 1.3 });
    report({ name: 'hugetexts.peakInNGroup', unit, value: inGroup, floor: TEXT_MIB, limit: 8 });
  } finally {
    await world.stop();
  }
}

main();
