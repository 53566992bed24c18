'use strict';
// The note that a long test is still running, as the one who runs the tests sees it.

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

// A test that runs until its note has reached the runner's standard error: a note that waits for the
// runner to report the file comes too late, and the wait for it times out.
const LONG_TEST = (world, released) => `
const fs = require('node:fs');
const { test } = require('node:test');
const { World } = require(${JSON.stringify(world)});
const { waitUntil } = require(${JSON.stringify(path.join(__dirname, 'support/wait'))});
test('a long test', async (t) => {
  await World.start(t);
  await waitUntil(() => fs.existsSync(${JSON.stringify(released)}), 'the note', 60_000);
});
`;

test("a long test's note comes on the runner's standard error while the test runs", async (t) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lvrx-notes-'));
  t.after(() => fs.rmSync(folder, { recursive: true }));
  const released = path.join(folder, 'released');
  const file = path.join(folder, 'long.test.js');
  fs.writeFileSync(file, LONG_TEST(path.join(__dirname, 'support/world'), released));

  // The runner's standard error is a pipe here, as in `npm test 2>&1 | tee log`. (Node gives its
  // children sockets, which cannot be opened again.)
  const { NODE_TEST_CONTEXT, ...env } = process.env; // Else the runner takes itself for a test file.
  const runner = `exec "$0" --test --test-reporter=spec "$1" 2> >(exec cat >&2)`;
  const run = spawn('bash', ['-c', runner, process.execPath, file], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const output = { stdout: '', stderr: '' };
  for (const stream of ['stdout', 'stderr']) {
    run[stream].setEncoding('utf8').on('data', (text) => {
      output[stream] += text;
      if (output.stderr.includes('a long test\n')) fs.writeFileSync(released, '');
    });
  }
  const status = await new Promise((resolve) => run.on('close', resolve));
  const { stdout, stderr } = output;

  assert.equal(status, 0, stdout);
  assert.equal(stderr, '… still running after 8 s: a long test\n');
  assert.doesNotMatch(stdout, /still running/);
});

// A test that holds the run's report back until the long test's note has come, so that a note left to
// the report could not come in time.
const HOLDING_TEST = (released) => `
const fs = require('node:fs');
const { test } = require('node:test');
const { waitUntil } = require(${JSON.stringify(path.join(__dirname, 'support/wait'))});
test('a test before it', () => waitUntil(() => fs.existsSync(${JSON.stringify(released)}), 'the note', 60_000));
`;

test("a long test's note reaches a terminal that may not be opened by its name", async (t) => {
  // As after `su` from root's terminal: the terminal is the session's own, but its device refuses
  // this user. Root may open it all the same, so a run as root takes the first way.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lvrx-notes-'));
  t.after(() => fs.rmSync(folder, { recursive: true }));
  const released = path.join(folder, 'released');
  const files = ['a', 'b'].map((name) => path.join(folder, `${name}.test.js`));
  fs.writeFileSync(files[0], HOLDING_TEST(released));
  fs.writeFileSync(files[1], LONG_TEST(path.join(__dirname, 'support/world'), released));

  const { NODE_TEST_CONTEXT, ...env } = process.env;
  const words = [process.execPath, '--test', '--test-concurrency=2', ...files].map((w) => JSON.stringify(w));
  const runner = `chmod 000 "$(tty)" && exec ${words.join(' ')}`; // In a terminal of its own.
  const options = { env: { ...env, SHELL: '/bin/bash' }, stdio: ['pipe', 'pipe', 'inherit'] };
  const run = spawn('script', ['-qec', runner, '/dev/null'], options);
  let output = '';
  run.stdout.setEncoding('utf8').on('data', (text) => {
    output += text;
    if (output.includes('still running after 8 s: a long test')) fs.writeFileSync(released, '');
  });
  const status = await new Promise((resolve) => run.on('close', resolve));
  assert.equal(status, 0, output);
});
