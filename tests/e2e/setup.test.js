'use strict';
// The set-up script, on a machine where it may not install anything.

const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const TOOLS = ['bash', 'dirname', 'id', 'dpkg-query', 'awk'];

test('set-up without root or sudo names the missing packages and stops before trying', (t) => {
  const project = fs.mkdtempSync(path.join(os.tmpdir(), 'lvrx-setup-'));
  t.after(() => fs.rmSync(project, { recursive: true }));
  fs.chmodSync(project, 0o755);
  const scripts = path.join(project, 'scripts');
  const bin = path.join(project, 'bin');
  fs.mkdirSync(scripts);
  fs.mkdirSync(bin);
  fs.copyFileSync(path.join(__dirname, '../../scripts/setup.sh'), path.join(scripts, 'setup.sh'));
  fs.chmodSync(path.join(scripts, 'setup.sh'), 0o755);
  fs.writeFileSync(path.join(scripts, 'packages.txt'), '[build]\nbash\nlvrx-absent-package\n');
  // A PATH of the tools that the script needs, so that there is no sudo whatever the machine has.
  const where = (tool) => execFileSync('bash', ['-c', `command -v ${tool}`]).toString().trim();
  for (const tool of TOOLS) fs.symlinkSync(where(tool), path.join(bin, tool));

  const asUser = process.getuid() === 0
    ? [where('setpriv'), '--reuid=nobody', '--regid=nogroup', '--clear-groups']
    : [];
  const [command, ...args] = [...asUser, 'scripts/setup.sh', 'build'];
  const run = spawnSync(command, args, { cwd: project, env: { PATH: bin }, encoding: 'utf8' });
  assert.deepEqual([run.status, run.stdout, run.stderr], [
    1,
    '',
    'Missing Debian packages: lvrx-absent-package. Installing them needs root or sudo.\n',
  ]);
});
