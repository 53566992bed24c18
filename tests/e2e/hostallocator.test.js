'use strict';
// The module is a guest in its host's process: loading and initialising it leaves the host's
// memory allocator as the host set it up, or as the C library sets itself up.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { sanitizer } = require('./support/sanitizers');
const { World } = require('./support/world');

const BUFFERS = 64;
const MIB = 2 ** 20;
// Below the library's default threshold of 128 KiB.
const HOST_THRESHOLD = 65_536;
// Above it, and above what the free top of the heap holds before it is trimmed (which serves any
// request that it can hold, whatever the threshold), so that under the host's threshold each buffer
// gets a mapping. Without that threshold the library raises its own after the first.
const ABOVE_HOST_THRESHOLD = 200_000;

/** The host: loads and initialises the engine, then makes buffers one at a time, each freed. */
const hostSource = (config, bytes) => `
  const engine = require(${JSON.stringify(path.join(__dirname, '../..'))});
  const answer = engine.ClientInit(() => {}, ${JSON.stringify(JSON.stringify(config))});
  if (!answer.includes('Sdk Init Ok')) throw new Error(answer);
  for (let n = 0; n < ${BUFFERS}; n++) {
    Buffer.allocUnsafeSlow(${bytes}).fill(n);
    gc();
  }`;

// A sanitizer's runtime replaces the allocator.
const skip = sanitizer && "a sanitizer's allocator has no mapping threshold";

// How many of the host's buffers get a mapping of their own (its size and the chunk's header, in
// whole pages), for each way in which a host may leave or set the threshold.
const CASES = [
  {
    // The library raises its threshold to the size of a mapped block that is freed, so the later
    // buffers come from the heap. A threshold fixed at load maps each of them.
    why: 'the library adapts its own threshold',
    setting: {},
    bytes: 4 * MIB,
    holds: (mapped) => mapped <= BUFFERS / 4,
  },
  {
    why: 'a threshold that the host set through the environment',
    setting: { MALLOC_MMAP_THRESHOLD_: String(HOST_THRESHOLD) },
    bytes: ABOVE_HOST_THRESHOLD,
    holds: (mapped) => mapped >= BUFFERS / 2,
  },
  {
    why: 'a threshold that the host set through a tunable',
    setting: { GLIBC_TUNABLES: `glibc.malloc.mmap_threshold=${HOST_THRESHOLD}` },
    bytes: ABOVE_HOST_THRESHOLD,
    holds: (mapped) => mapped >= BUFFERS / 2,
  },
];

test("the host's mapping threshold behaves as without the engine once the engine runs", { skip }, async (t) => {
  const world = await World.start(t);
  const user = world.user();
  await user.stop();
  for (const [n, { why, setting, bytes, holds }] of CASES.entries()) {
    const trace = path.join(world.folder, `mappings${n}.trace`);
    const host = spawnSync(
      'strace',
      ['-f', '-qq', '-e', 'trace=mmap', '-o', trace, process.execPath, '--expose-gc', '-e', hostSource(user.config, bytes)],
      {
        env: { ...process.env, ...setting },
        stdio: ['ignore', 'ignore', 'pipe'],
        encoding: 'utf8',
      },
    );
    assert.equal(host.status, 0, host.stderr);
    const mappingBytes = Math.ceil((bytes + 16) / 4096) * 4096;
    const mapped = fs
      .readFileSync(trace, 'utf8')
      .split('\n')
      .filter((line) => line.includes(`mmap(NULL, ${mappingBytes}, `)).length;
    assert.ok(holds(mapped), `${why}: ${mapped} of ${BUFFERS} buffers mapped on their own`);
  }
});
