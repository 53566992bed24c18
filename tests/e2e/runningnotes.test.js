'use strict';
// The note that a long test is still running, as the one who runs the tests sees it.

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const { waitUntil } = require('./support/wait');

// A test that runs until its note has reached the runner's standard error: a note that waits for the
// runner to report the file comes too late, and the wait for it times out.
const LONG_TEST = (world, released) => `
const fs = require('node:fs');
const { test } = require('node:test');
const { World } = require(${JSON.stringify(world)});
const { waitUntil } = require(${JSON.stringify(path.join(__dirname, 'support/wait'))});
test('a long test', async (t) => {
  await World.start(t);
  await waitUntil(() => fs.existsSync(${JSON.stringify(released)}), 'the note', 120_000);
});
`;

test("a long test's note comes on the runner's standard error while the test runs", async (t) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lvrx-notes-'));
  t.after(() => fs.rmSync(folder, { recursive: true }));
  const released = path.join(folder, 'released');
  const file = path.join(folder, 'long.test.js');
  fs.writeFileSync(file, LONG_TEST(path.join(__dirname, 'support/world'), released));

  // The runner's standard error is a file here, as in `npm test 2>log`. (A socket, which Node gives
  // its children, cannot be opened again, and the note then comes in the runner's report.)
  const errors = path.join(folder, 'stderr');
  const stderr = fs.openSync(errors, 'w');
  const { NODE_TEST_CONTEXT, ...env } = process.env; // Else the runner takes itself for a test file.
  const run = spawn(process.execPath, ['--test', '--test-reporter=spec', file], { env, stdio: ['ignore', 'pipe', stderr] });
  fs.closeSync(stderr);
  let stdout = '';
  run.stdout.setEncoding('utf8').on('data', (text) => (stdout += text));
  const closed = new Promise((resolve) => run.on('close', resolve));
  await waitUntil(() => fs.readFileSync(errors, 'utf8').includes('a long test\n'), 'the note', 120_000);
  fs.writeFileSync(released, '');
  const status = await closed;

  assert.equal(status, 0, stdout);
  assert.equal(fs.readFileSync(errors, 'utf8'), '… still running after 8 s: a long test\n');
  assert.doesNotMatch(stdout, /still running/);
});
