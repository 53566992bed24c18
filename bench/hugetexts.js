'use strict';
// What a stranger's huge texts cost the receiving process in memory: the peak above idle for one
// text against its size, the peak for eight in a row against the peak for two, and what is still
// resident a few seconds later against idle. Eight go against two, since above the peak for one
// lies what the previous text left in V8's heap; two hold that already, so what is left is whether
// texts in a row pile up. Then the peak for one such text in an N-group, whose
// messages come as frames inside the group service's events, in a receiver of its own.

const { Group } = require('../tests/e2e/support/groups');
const { World } = require('../tests/e2e/support/world');
const { hugeText, memory } = require('./support/memory');
const { median, report } = require('./support/report');

const TEXT_MIB = 10;
const IN_A_ROW = 8;
const SETTLE_MS = 5000;
// Each text's own peak varies by some MiB, and eight take the highest of eight: the medians of a few
// turns of two and of eight, taken by turns, are compared.
const TURNS = 5;

/**
 * Runs in the receiver's process: polls, dropping the events, until `count` texts are announced.
 * Each text's event is collected as soon as it is dropped, so that the peaks do not hang on the
 * moment at which V8 would have collected it.
 */
async function receive({ engine, require }, count) {
  const { setTimeout: sleep } = require('node:timers/promises');
  require('node:v8').setFlagsFromString('--expose-gc');
  const collect = require('node:vm').runInNewContext('gc');
  // What kind of event came, once its text is out of reach.
  const next = () => {
    const event = engine.GetDataAction('event');
    if (event === '') return 'none';
    return event.startsWith('{') && event.includes('"onRecvMsg"') ? 'text' : 'other';
  };
  while (count > 0) {
    const kind = next();
    if (kind === 'none') {
      await sleep(2);
    } else if (kind === 'text') {
      count--;
      collect();
    }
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

/**
 * The receiver's peak MiB while `say` sends `count` huge texts that it receives, each once the one
 * before has been taken: how far the texts overlap on their way is then no matter of timing.
 */
async function peakWhile(receiver, count, say) {
  await receiver.run(memory, true);
  for (let n = 0; n < count; n++) {
    const received = receiver.run(receive, 1);
    await say(hugeText(`huge${count}x${n}`, TEXT_MIB));
    await received;
  }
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
    const [twos, eights] = [[], []];
    const turn = async () => {
      twos.push((await peakFor(eve, ann, 2)) - idle);
      eights.push((await peakFor(eve, ann, IN_A_ROW)) - idle);
    };
    await turn();
    await new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
    const after = (await ann.run(memory, false)).resident;
    while (twos.length < TURNS) await turn();
    const inGroup = await peakInGroup(world);

    const unit = 'MiB';
    report({ name: 'hugetexts.peakForOne', unit, value: one, floor: TEXT_MIB, limit: 8 });
    report({ name: 'hugetexts.peakForEight', unit, value: median(eights), floor: median(twos), limit: 1.1 });
    report({ name: 'hugetexts.residentAfter', unit, value: after, floor: idle, limit: 1.3 });
    report({ name: 'hugetexts.peakInNGroup', unit, value: inGroup, floor: TEXT_MIB, limit: 8 });
  } finally {
    await world.stop();
  }
}

main();
