'use strict';
// The set-up script, on a machine where it may not install anything.

const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const TOOLS = ['bash', 'dirname', 'id', 'dpkg-query', 'awk', 'sort', 'mkdir', 'node'];

/** A copy of the set-up with its own packages.txt, on a PATH of only the tools that it needs. */
function project(t, packages, tools = TOOLS) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'lvrx-setup-'));
  t.after(() => fs.rmSync(root, { recursive: true }));
  fs.chmodSync(root, 0o755);
  const scripts = path.join(root, 'scripts');
  const bin = path.join(root, 'bin');
  fs.mkdirSync(scripts);
  fs.mkdirSync(bin);
  fs.copyFileSync(path.join(__dirname, '../../scripts/setup.sh'), path.join(scripts, 'setup.sh'));
  fs.chmodSync(path.join(scripts, 'setup.sh'), 0o755);
  fs.writeFileSync(path.join(scripts, 'packages.txt'), packages);
  // Whatever the machine has, there is no sudo then.
  const where = (tool) => execFileSync('bash', ['-c', `command -v ${tool}`]).toString().trim();
  for (const tool of tools) fs.symlinkSync(where(tool), path.join(bin, tool));
  return { root, bin, where };
}

function runAsUser({ root, bin, where }, ...groups) {
  const asUser = process.getuid() === 0
    ? [where('setpriv'), '--reuid=nobody', '--regid=nogroup', '--clear-groups']
    : [];
  const [command, ...args] = [...asUser, 'scripts/setup.sh', ...groups];
  const run = spawnSync(command, args, { cwd: root, env: { PATH: bin }, encoding: 'utf8' });
  return [run.status, run.stdout, run.stderr];
}

/** A tool of the copy's PATH that runs `script` instead of the real one. */
function fake(setup, tool, script) {
  const file = path.join(setup.bin, tool);
  fs.rmSync(file, { force: true });
  fs.writeFileSync(file, `#!${setup.where('bash')}\n${script}\n`);
  fs.chmodSync(file, 0o755);
  return setup;
}

/** A sudo that answers as it does to a user who is not in the sudoers file. */
const withRefusingSudo = (setup) => fake(setup, 'sudo', 'echo "nobody is not in the sudoers file." >&2; exit 1');

/** A member of the group sudo, whose sudo asks for the password. */
const asSudoer = (setup) =>
  fake(fake(setup, 'sudo', 'echo "sudo: a password is required" >&2; exit 1'), 'id',
    'case "$1" in -u) echo 1000 ;; -nG) echo "ann sudo users" ;; esac');

const ROOT_LINE_HEAD = 'Installing Debian packages needs root, or sudo that asks no password now. As root, run:\n';
const SUDOER_LINE_HEAD = 'Installing Debian packages needs root, or sudo that asks no password now (after `sudo -v`,\n' +
  'run this again). As root, run:\n';

test('set-up that may not install gives the whole install line to run as root, and stops; `sudo -v` only where it helps', (t) => {
  const packages = '[build]\nbash\nlvrx-absent-package\n[test]\nawk\n# a note\nbash\n[fuzz]\nlvrx-fuzzer\n';
  const line = 'apt-get update && apt-get install -y --no-install-recommends bash lvrx-absent-package awk\n';
  for (const [who, setup, head] of [
    ['no sudo', project(t, packages), ROOT_LINE_HEAD],
    ['not a sudoer', withRefusingSudo(project(t, packages)), ROOT_LINE_HEAD],
    ['a sudoer', asSudoer(project(t, packages)), SUDOER_LINE_HEAD],
  ]) {
    assert.deepEqual(runAsUser(setup, 'build'), [1, '', head + line], who);
  }
});

// The system's IMAP service is held back while it installs, unless a policy is there, and disabled.
test('the line for root installs the IMAP server with its service disabled', (t) => {
  const [status, stdout, stderr] = runAsUser(project(t, '[build]\nlvrx-absent-package\n[test]\ndovecot-imapd\n'), 'build');
  const policy = '/usr/sbin/policy-rc.d';
  assert.deepEqual([status, stdout], [1, '']);
  assert.equal(stderr, ROOT_LINE_HEAD + `apt-get update && ( [ -e ${policy} ] || { printf '#!/bin/sh\\ncase "$*" in ` +
    `*dovecot*) exit 101 ;; esac\\n' >${policy} && chmod +x ${policy} && trap 'rm ${policy}' EXIT; }; ` +
    'apt-get install -y --no-install-recommends lvrx-absent-package dovecot-imapd && /usr/sbin/update-rc.d dovecot disable )\n');
});

test('set-up stops at once below the Node.js that it needs, naming both versions', (t) => {
  const rows = [
    ['16.20.2', 'Found Node.js 16.20.2, but'],
    ['18.9.0', 'Found Node.js 18.9.0, but'],
    [undefined, 'Found Node.js nowhere, but'],
  ];
  for (const [version, start] of rows) {
    const setup = project(t, '[build]\nlvrx-absent-package\n', TOOLS.filter((tool) => tool !== 'node'));
    if (version) {
      fs.writeFileSync(path.join(setup.bin, 'node'), `#!${setup.where('bash')}\necho ${version}\n`);
      fs.chmodSync(path.join(setup.bin, 'node'), 0o755);
    }
    assert.deepEqual(runAsUser(setup, 'build'), [
      1,
      '',
      `${start} this project needs 18.20 or later (on Debian 12: apt-get install nodejs npm).\n`,
    ], version);
  }
});
