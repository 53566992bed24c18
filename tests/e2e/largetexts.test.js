'use strict';
// A stranger's large texts: list answers stay texts of bounded size that say when they were cut,
// and the receiver's memory stays bounded.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { say } = require('./support/chat');
const { sanitizer } = require('./support/sanitizers');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const MIB = 2 ** 20;
const TEXTS = 5;
const TEXT_BYTES = 8 * MIB;
// The answers' limit is 32 MiB of records, and the first record always goes in.
const MOST_ANSWER_BYTES = 32 * MIB + 2 * TEXT_BYTES;
// Freed blocks that the allocator kept held about 230 MiB above idle for good.
const MOST_RESIDENT_GROWTH_MIB = 96;

/** Runs in a user's process: the resident MiB after a full garbage collection. */
function residentAfterGc({ require }) {
  require('node:v8').setFlagsFromString('--expose-gc');
  require('node:vm').runInNewContext('gc')();
  return process.memoryUsage.rss() / 2 ** 20;
}

/** Runs in the receiver's process: each command's raw answer, its length, and memory afterwards. */
function answersAndMemory(host, commands) {
  const { readFileSync } = host.require('node:fs');
  const answers = commands.map(([name, params]) => {
    const text = host.command(name, params);
    return { name, type: typeof text, bytes: Buffer.byteLength(String(text)), parsed: JSON.parse(text) };
  });
  const status = readFileSync('/proc/self/status', 'utf8');
  const kib = (field) => Number(status.match(RegExp(`^${field}:\\s+(\\d+)`, 'm'))[1]);
  for (const answer of answers) {
    const list = answer.parsed.msgList ?? answer.parsed.messages ?? answer.parsed.data?.[0]?.rList ?? [];
    answer.parsed = { truncated: answer.parsed.truncated, count: list.length };
  }
  return { answers, peakMib: kib('VmHWM') / 1024, residentMib: kib('VmRSS') / 1024 };
}

// The threads do nothing with a large text that they do not with the small ones of other tests,
// and ThreadSanitizer takes minutes over these 40 MiB.
const skip = sanitizer?.name === 'tsan' && 'large texts take no other paths between threads';

test('large texts from a stranger give bounded list answers that say they were cut', { skip }, async (t) => {
  const world = await World.start(t);
  const [ann, eve] = await world.loggedIn('ann@one.test', 'eve@one.test');
  const idle = await ann.run(residentAfterGc);
  const ids = [];
  for (let n = 0; n < TEXTS; n++) ids.push(await say(eve, ann, `needle${n} needle ${'x'.repeat(TEXT_BYTES)}`));
  await ann.waitForEvent('onRecvMsg', { msgId: ids.at(-1) });

  const search = { quarid: ann.address, quarids: [ann.address], searchTxt: 'needle' };
  await waitUntil(async () => {
    const last = { ...search, searchTxt: `needle${TEXTS - 1}` };
    return (await ann.run((host, params) => host.command('searchMsg', params).length, last)) > TEXT_BYTES;
  }, 'the last text indexed');

  const { answers, peakMib, residentMib } = await ann.run(answersAndMemory, [
    ['getMessageList', { sessionId: ann.sessionWith(eve), pageSize: 100 }],
    ['searchMsg', search],
    ['queryRelation', { ...search, dataType: 2 }],
  ]);
  for (const { name, type, bytes, parsed } of answers) {
    assert.equal(type, 'string', name);
    assert.ok(bytes <= MOST_ANSWER_BYTES, `${name}: ${bytes} bytes`);
    assert.equal(parsed.truncated, true, name);
    assert.ok(parsed.count >= 1 && parsed.count < TEXTS, `${name}: ${parsed.count} records`);
  }
  // A sanitizer's allocator keeps what is freed for a while, to catch late uses.
  if (sanitizer) return;
  assert.ok(peakMib < 1024, `peak ${peakMib} MiB`);
  assert.ok(residentMib < 400, `resident ${residentMib} MiB`);
  let resident;
  await waitUntil(async () => {
    resident = await ann.run(residentAfterGc);
    return resident - idle < MOST_RESIDENT_GROWTH_MIB;
  }, 'memory near idle again').catch((error) => {
    throw new Error(`${error.message}: ${resident} MiB against ${idle} MiB idle`);
  });
});
