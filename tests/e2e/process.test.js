'use strict';
// How the host's process ends.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { say, textOf } = require('./support/chat');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

// What a pipe on Linux holds by default.
const PIPE_CAPACITY = 64 * 1024;

const dumpsOf = (user) => fs.readdirSync(user.logDir).filter((name) => name.endsWith('.dmp'));

// (module (memory 1) (func (export "f") (result i32) (i32.load (i32.const 65536))))
const READS_PAST_ITS_MEMORY =
  '0061736d01000000 0105016000017f 03020100 0503010001 07050101660000 0a0b0109004180800428 02000b';

test('a WebAssembly trap is still caught, and a native crash leaves its dump', async (t) => {
  const user = await (await World.start(t)).initialised();

  const trap = (host, hex) => {
    const module = new WebAssembly.Module(Buffer.from(hex.replaceAll(' ', ''), 'hex'));
    return new WebAssembly.Instance(module).exports.f();
  };
  await assert.rejects(user.run(trap, READS_PAST_ITS_MEMORY), /^Error: RuntimeError: memory access/);
  assert.deepEqual(dumpsOf(user), []);

  assert.equal((await user.kill('SIGSEGV')).signal, 'SIGSEGV');
  const [dump] = dumpsOf(user);
  assert.match(dump, /^crash_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.dmp$/);
  assert.match(fs.readFileSync(path.join(user.logDir, dump), 'utf8'), /signal 11\n[^]*\+0x/);
});

test('a logged-in process ends when it is told to or runs out of work', async (t) => {
  const world = await World.start(t);
  const [ann, bob, eve] = await world.loggedIn('ann@one.test', 'bob@one.test', 'eve@one.test');

  assert.deepEqual(await ann.stop(), { code: 0, signal: null });

  await assert.rejects(bob.run(() => process.exit()));
  assert.deepEqual(await bob.exited, { code: 0, signal: null });

  await assert.rejects(eve.cmd('exitProcess'));
  assert.deepEqual(await eve.exited, { code: 4, signal: null });
  assert.match(eve.logs(), /jsParam: exitProcess/);
});

test('a process that ends while its login still fetches the session lists ends cleanly', async (t) => {
  const world = await World.start(t);
  const [ann] = await world.loggedIn('ann@one.test');
  await ann.restart();

  // The list of single chats is held; the topics' list comes back.
  const SESSION_LISTS = { space: 1, command: 8201, sender: ann.address };
  await world.service.call('gateway.frames.clear');
  await world.service.call('gateway.fault', { kind: 'hold', match: SESSION_LISTS });
  await ann.ok('login', { quarid: ann.address });
  await waitUntil(async () => (await world.service.call('gateway.frames', SESSION_LISTS)).length > 0);
  const TOPICS = { space: 14, command: 6, sender: ann.address };
  await waitUntil(async () => (await world.service.call('gateway.frames', TOPICS)).length > 0);

  assert.deepEqual(await ann.stop(), { code: 0, signal: null });
});

test('a process whose standard output nobody reads still talks and ends', async (t) => {
  const world = await World.start(t);
  const ann = await world.initialised('ann@one.test', { unreadStdout: true });
  const bob = await world.initialised('bob@one.test');
  await Promise.all([ann.register(), bob.register()]);
  await Promise.all([ann.login(), bob.login()]);

  const msgId = await say(ann, bob, 'Is anyone reading this?');
  assert.equal(textOf(await bob.waitForEvent('onRecvMsg', { msgId })), 'Is anyone reading this?');
  // Each command adds a line, so that the echo outgrows any pipe's buffer for certain.
  for (let i = 0; i < 2000; i++) await ann.cmd('getSessionList', {});
  assert.deepEqual(await ann.stop(), { code: 0, signal: null });
  assert.ok(ann.logs().length > 4 * PIPE_CAPACITY, `only ${ann.logs().length} bytes logged`);
});
