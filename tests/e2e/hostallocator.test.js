'use strict';
// The module is a guest in its host's process: loading and initialising it leaves the host's
// memory allocator as the host set it up.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { sanitizer } = require('./support/sanitizers');
const { World } = require('./support/world');

const BUFFERS = 64;
const BUFFER_BYTES = 100_000;
// The host's own threshold, below the allocator's default of 128 KiB, so that each buffer of
// 100,000 bytes gets a mapping of its own: its size and the chunk's header, in whole pages.
const HOST_THRESHOLD = 65_536;
const MAPPING_BYTES = Math.ceil((BUFFER_BYTES + 16) / 4096) * 4096;

/** The host: loads and initialises the engine, then makes buffers and keeps them. */
const hostSource = (config) => `
  const engine = require(${JSON.stringify(path.join(__dirname, '../..'))});
  const answer = engine.ClientInit(() => {}, ${JSON.stringify(JSON.stringify(config))});
  if (!answer.includes('Sdk Init Ok')) throw new Error(answer);
  const kept = [];
  for (let n = 0; n < ${BUFFERS}; n++) kept.push(Buffer.allocUnsafeSlow(${BUFFER_BYTES}));`;

// A sanitizer's runtime replaces the allocator.
const skip = sanitizer && "a sanitizer's allocator has no mapping threshold";

// Both ways in which a host sets the threshold for its process.
const HOST_SETTINGS = [
  { MALLOC_MMAP_THRESHOLD_: String(HOST_THRESHOLD) },
  { GLIBC_TUNABLES: `glibc.malloc.mmap_threshold=${HOST_THRESHOLD}` },
];

test('a mapping threshold that the host sets still holds once the engine runs', { skip }, async (t) => {
  const world = await World.start(t);
  const user = world.user();
  await user.stop();
  for (const [n, setting] of HOST_SETTINGS.entries()) {
    const trace = path.join(world.folder, `mappings${n}.trace`);
    const host = spawnSync(
      'strace',
      ['-f', '-qq', '-e', 'trace=mmap', '-o', trace, process.execPath, '-e', hostSource(user.config)],
      {
        env: { ...process.env, ...setting },
        stdio: ['ignore', 'ignore', 'pipe'],
        encoding: 'utf8',
      },
    );
    assert.equal(host.status, 0, host.stderr);
    const ownMappings = fs
      .readFileSync(trace, 'utf8')
      .split('\n')
      .filter((line) => line.includes(`mmap(NULL, ${MAPPING_BYTES}, `)).length;
    // A buffer that fits the free space that the arena has already comes from there.
    const mapped = `${ownMappings} of ${BUFFERS} buffers mapped on their own`;
    assert.ok(ownMappings >= BUFFERS / 2, `${JSON.stringify(setting)}: ${mapped}`);
  }
});
