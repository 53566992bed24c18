'use strict';
// Sending, receiving a burst and paging a long history, through the module. The floors' crypto is
// timed by the openssl tool: Node's own copy of OpenSSL is much slower on this curve, and would
// flatter the engine.

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const { once } = require('node:events');
const net = require('node:net');
const path = require('node:path');
const { World } = require('../tests/e2e/support/world');
const { encodeFrame } = require('../tests/service/core/frames');
const { median, report } = require('./support/report');
const { fillSession } = require('./support/sessions');

// A burst is timed in several rounds, each right after its floor, and both figures are medians:
// a floor taken seconds apart from a single burst is timed under other load.
const BURST = 500;
const ROUNDS = 4;
const TEXT = 'A line of ordinary length, 也有一些中文 🙂';

/** Milliseconds for one operation of each of the `rows` that the openssl tool times on P-521. */
function opensslSpeed(algorithms, rows) {
  const args = ['speed', '-mr', '-elapsed', '-seconds', '1', ...algorithms];
  const output = execFileSync('openssl', args, { encoding: 'utf8', stdio: 'pipe' });
  const perSecond = (row) => Number(output.match(RegExp(`^\\+${row}:\\d+:521:([\\d.]+)`, 'm'))[1]);
  return rows.map((row) => 1000 / perSecond(row));
}

/** Milliseconds for one operation on P-521. */
function cryptoFloors() {
  const [signature, ecdh] = opensslSpeed(['ecdsap521', 'ecdhp521'], ['F4', 'F5']);
  // A seal makes a key pair, which is the one multiplication of a signature, and agrees on a secret.
  return { signature, ecdh, seal: signature + ecdh };
}

/** Milliseconds from a ping to its pong. */
async function roundTripFloor(gateway) {
  const [host, port] = gateway.split(':');
  const socket = net.connect({ host, port, noDelay: true });
  const ping = encodeFrame({ space: 0, command: 1 });
  const samples = [];
  for (let n = 0; n < BURST * ROUNDS; n++) {
    const start = performance.now();
    socket.write(ping);
    await once(socket, 'data');
    samples.push(performance.now() - start);
  }
  socket.destroy();
  return median(samples);
}

/** Milliseconds for the sqlite3 tool to commit one insert, as durably as the engine does. */
function transactionFloor(folder) {
  const run = (input) => {
    const start = performance.now();
    execFileSync('sqlite3', [path.join(folder, 'floor.db')], { input });
    return performance.now() - start;
  };
  const open = 'pragma journal_mode=WAL; pragma synchronous=NORMAL;\n';
  run(`${open} create table if not exists Message(msgId text primary key, content text);`);
  const insert = `insert into Message values (hex(randomblob(18)), '${TEXT}');\n`;
  const count = BURST * ROUNDS;
  return (run(open + insert.repeat(count)) - run(open)) / count;
}

/** Runs in the sender's process; gives the milliseconds of each send. */
function sendTexts(host, from, to, text, count) {
  return Array.from({ length: count }, () => {
    const start = performance.now();
    const message = { from, to, chatType: 0, msgType: 0, bodyType: 1, content: { text } };
    const { msgId } = JSON.parse(host.command('createMessage', { ...message, nickName: 'Ann' }));
    const answer = host.command('sendMessage', { msgId, sessionId: `${from}:${to}` });
    if (JSON.parse(answer).code !== 0) throw new Error(answer);
    return performance.now() - start;
  });
}

/** Runs in the receiver's process; resolves when `count` messages have been announced. */
async function receiveTexts({ engine, require }, count) {
  const { setTimeout: sleep } = require('node:timers/promises');
  while (count > 0) {
    const event = engine.GetDataAction('event');
    if (event === '') await sleep(1);
    else if (event.includes('"onRecvMsg"')) count--;
  }
}

/** Milliseconds for a burst's floor: an ECDH and a committed insert for each of its messages. */
function burstFloor(folder) {
  const [ecdh] = opensslSpeed(['ecdhp521'], ['F5']);
  return BURST * (ecdh + transactionFloor(folder));
}

// Bob's process is frozen while Ann sends, so that everything reaches it at once.
async function sendAndReceive(ann, bob, folder) {
  await ann.run(sendTexts, ann.address, bob.address, TEXT, 1);
  await bob.waitForEvent('onRecvMsg', { bodyType: 1 });
  await bob.run((host) => host.stopPolling());
  const pid = await bob.run(() => process.pid);

  const sends = [];
  const bursts = [];
  const floors = [];
  for (let round = 0; round < ROUNDS; round++) {
    process.kill(pid, 'SIGSTOP');
    sends.push(...(await ann.run(sendTexts, ann.address, bob.address, TEXT, BURST)));
    floors.push(burstFloor(folder));
    const start = performance.now();
    process.kill(pid, 'SIGCONT');
    await bob.run(receiveTexts, BURST);
    bursts.push(performance.now() - start);
  }
  return { send: median(sends), burst: median(bursts), burstFloor: median(floors) };
}

/** Milliseconds for the newest page and one from the middle of a session of `count` messages. */
async function pageTime(user, peer, count) {
  const { sessionId } = await fillSession(
    user,
    peer,
    count,
    `'${peer}', '${user.address}', 'm' || n, n * 1000, n, 1, 0, 1, 1, json_object('text', '${TEXT}')`,
  );

  const readPages = (host, queries) =>
    Array.from({ length: 300 }, () => {
      const start = performance.now();
      const pages = queries.map((query) => host.command('getMessageList', query));
      return [performance.now() - start, pages.map((page) => JSON.parse(page).msgList?.length)];
    });
  const queries = ['', `m${count / 2}`].map((lastMsgId) => ({ sessionId, lastMsgId, pageSize: 20 }));
  const samples = await user.run(readPages, queries);
  assert.deepEqual(samples.at(-1)[1], [20, 20]);
  return median(samples.map(([time]) => time));
}

async function measure(world) {
  await world.service.call('gateway.options', { verify: false, record: false });
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const { signature, seal } = cryptoFloors();
  const roundTrip = await roundTripFloor(world.service.endpoints.gateway);

  const { send, burst, burstFloor } = await sendAndReceive(ann, bob, world.folder);
  const unit = 'ms';
  report({ name: 'chat.send', unit, value: send, floor: 2 * (seal + signature + roundTrip), limit: 3 });
  report({ name: 'chat.burst', unit, value: burst, floor: burstFloor, limit: 3 });

  const floor = await pageTime(bob, 'carol@one.test', 1000);
  const value = await pageTime(bob, 'carol@one.test', 100_000);
  report({ name: 'chat.page', unit, value, floor, limit: 2 });
}

World.start().then((world) => measure(world).finally(() => world.stop()));
