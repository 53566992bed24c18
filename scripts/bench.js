#!/usr/bin/env node
// Runs the named benchmarks, or all of them, and passes on their figures alone: the engine's log
// shares their standard output.
'use strict';

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const root = path.join(__dirname, '..');
const programs = path.join(root, 'build', process.env.LVRX_BUILD || 'release', 'bin');

const commands = new Map();
for (const file of fs.readdirSync(path.join(root, 'bench'))) {
  const { name, ext } = path.parse(file);
  if (ext === '.cpp') commands.set(name, [path.join(programs, `${name}_bench`)]);
  if (ext === '.js') commands.set(name, [process.execPath, path.join(root, 'bench', file)]);
}

const names = process.argv.length > 2 ? process.argv.slice(2) : [...commands.keys()];
for (const name of names) {
  if (!commands.has(name)) {
    console.error(`No benchmark "${name}". There are: ${[...commands.keys()].join(', ')}`);
    process.exit(2);
  }
  const [program, ...args] = commands.get(name);
  const run = spawnSync(program, args, { stdio: ['ignore', 'pipe', 'inherit'], maxBuffer: Infinity });
  if (run.error) throw run.error;
  for (const [figure] of run.stdout.toString().matchAll(/^\{"name":.*$/gm)) console.log(figure);
  if (run.status !== 0) process.exitCode = 1;
}
