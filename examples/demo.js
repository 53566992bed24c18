'use strict';
// Two users talk through the stand-in service, which sees only ciphertext. Exits with 0 only when
// every step worked. How an app drives the engine is in messenger.js.

const assert = require('node:assert/strict');
const { once } = require('node:events');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { StandInService } = require('../tests/service/client');
const { Device } = require('./device');

const TIME_LIMIT_MS = 120_000;
const SEND_MESSAGE = { space: 1, command: 1 };

const ann = { name: 'Ann', address: 'ann@one.test', loginKey: 'a secret of Ann' };
const bob = { name: 'Bob', address: 'bob@one.test', loginKey: 'a secret of Bob' };
const CONVERSATION = [
  [ann, bob, 'Hi Bob! Can anybody else read this?'],
  [bob, ann, 'No, only the two of us 🔒'],
  [ann, bob, '太好了，明天中午一起吃饭吗？'],
  [bob, ann, '好啊，十二点见！'],
];

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lvrx-demo-'));

function switchOn(user, service) {
  const { name, address, loginKey } = user;
  const place = { folder: path.join(folder, name), routerUrl: service.endpoints.http };
  user.device = new Device({ name, address, loginKey, ...place });
}

async function talk(service, from, to, text) {
  const [[received], packetId] = await Promise.all([
    once(to.device, 'message'),
    from.device.call('send', to.address, text),
  ]);
  assert.deepEqual(received, { msgId: packetId, from: from.address, text });

  const [frame] = await service.call('gateway.frames', { ...SEND_MESSAGE, packetId });
  const ciphertext = Buffer.from(frame.payload, 'base64').toString();
  for (const seen of [Buffer.from(frame.frame, 'base64'), Buffer.from(ciphertext, 'base64url')]) {
    assert.ok(!seen.includes(text) && !seen.includes('"content"'), 'the server can read it');
  }

  console.log(`  ${from.name} writes   ${text}`);
  console.log(`  server sees  …${ciphertext.slice(-48)} (${ciphertext.length} characters)`);
  console.log(`  ${to.name} reads    ${received.text}\n`);
}

async function showHistory(user, peer) {
  const history = await user.device.call('history', peer.address);
  for (const { from, text } of history) {
    console.log(`  ${from === user.address ? 'me ' : peer.name}  ${text}`);
  }
  assert.deepEqual(
    history.map(({ from, text }) => [from, text]),
    CONVERSATION.map(([from, , text]) => [from.address, text]),
  );
}

async function demo(service) {
  console.log(`The stand-in service runs at ${service.endpoints.http}.`);
  for (const user of [ann, bob]) {
    switchOn(user, service);
    await user.device.call('register');
    await user.device.call('login');
    console.log(`${user.name} has registered ${user.address} and logged in.`);
  }

  assert.deepEqual(await ann.device.call('history', bob.address), [], 'a new chat has a history');
  console.log('\nThey talk:\n');
  for (const line of CONVERSATION) await talk(service, ...line);

  console.log("Ann's window shows:\n");
  await showHistory(ann, bob);

  console.log('\nBob restarts his app. Before he logs in, it shows:\n');
  await bob.device.close();
  switchOn(bob, service);
  await showHistory(bob, ann);

  await Promise.all([ann.device.close(), bob.device.close()]);
}

process.on('exit', () => {
  for (const user of [ann, bob]) user.device?.kill();
  fs.rmSync(folder, { recursive: true, force: true, maxRetries: 3 });
});
setTimeout(() => assert.fail('the demo did not finish in time'), TIME_LIMIT_MS).unref();

StandInService.start().then((service) => demo(service).finally(() => service.stop()));
