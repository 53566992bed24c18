'use strict';
// What announcing the texts that an earlier process stored and never handed over costs at login:
// the peak while 30 waiting texts of 10 MiB are announced, against the peak while the same number
// arrive by push, one after another.

const { waitUntil } = require('../tests/e2e/support/wait');
const { World } = require('../tests/e2e/support/world');
const { hugeText, memory } = require('./support/memory');
const { report } = require('./support/report');

const TEXT_MIB = 10;
const COUNT = 30;

/**
 * Runs in the receiver's process: polls, dropping the events, until `count` texts are announced.
 * The data of both kinds of event is parsed, as an app would, so that the two peaks hold the same
 * forms of each text: parsing only the login's lists cost the value 20 MiB that the floor lacked.
 */
async function receive({ engine, require }, count) {
  const { setTimeout: sleep } = require('node:timers/promises');
  while (count > 0) {
    const event = engine.GetDataAction('event');
    if (event === '') {
      await sleep(2);
      continue;
    }
    const { funcID, response } = JSON.parse(event);
    if (funcID === 'onRecvMsg' && JSON.parse(response)) count--;
    if (funcID === 'onRecvOfflineMsgs') count -= (JSON.parse(response).msgList ?? []).length;
  }
}

// Each text is sent once the receiver's app has taken the one before, as a login announces each
// once the app has had the one before: texts sent back to back overlapped on their way, by more or
// less from run to run, which made the push's peak 30 to 70 MiB higher.
async function sendAll(sender, receiver, tag) {
  for (let n = 0; n < COUNT; n++) {
    const message = { from: sender.address, to: receiver.address, chatType: 0, msgType: 0, bodyType: 1 };
    const content = { text: hugeText(`${tag}${n}`, TEXT_MIB) };
    const { msgId } = await sender.cmd('createMessage', { ...message, content });
    await sender.ok('sendMessage', { msgId, sessionId: sender.sessionWith(receiver) });
    await receiver.run(receive, 1);
  }
}

async function main() {
  const world = await World.start();
  try {
    await world.service.call('gateway.options', { verify: false, record: false });
    const [ann, eve] = await world.loggedIn('ann@one.test', 'eve@one.test');
    // Both devices get each text: the desktop announces it as it comes, the tablet's app does not
    // poll, and its process dies before it does.
    const tablet = await world.secondDevice(ann);
    await tablet.login();
    for (const device of [ann, tablet]) {
      await device.run((host) => host.stopPolling());
      await device.run(receive, 0);
    }
    await ann.run(memory, true);
    await sendAll(eve, ann, 'huge');
    const pushed = (await ann.run(memory, false)).peak;

    const shards = Array.from({ length: 10 }, (_, shard) => `select msgId from Message${shard}`);
    const stored = () => tablet.query(`select count(*) as n from (${shards.join(' union all ')})`)[0].n;
    await waitUntil(() => stored() >= COUNT);
    await tablet.kill();
    tablet.start();
    await tablet.init();
    await tablet.run((host) => host.stopPolling());
    await tablet.run(receive, 0);
    await tablet.run(memory, true);
    const announced = tablet.run(receive, COUNT);
    await tablet.ok('login', { quarid: tablet.address });
    await announced;
    const atLogin = (await tablet.run(memory, false)).peak;

    const unit = 'MiB';
    report({ name: 'leftover.peakAtLogin', unit, value: atLogin, floor: pushed, limit: 1.5 });
  } finally {
    await world.stop();
  }
}

main();
