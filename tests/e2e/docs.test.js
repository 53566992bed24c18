'use strict';
// The documents against the engine.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { sanitizer } = require('./support/sanitizers');
const { World } = require('./support/world');

const ROOT = path.join(__dirname, '../..');
const MAIL_IMPORT_METHODS = ['onSync', 'onStop', 'onShow', 'onUpdate']; // Answers, not events.

const read = (...parts) => fs.readFileSync(path.join(ROOT, ...parts), 'utf8');
const captures = (text, pattern) => [...text.matchAll(pattern)].map((match) => match[1]);
const namesIn = (cell) => captures(cell, /`(\w+)`/g);

/** The rows, as arrays of cells, of the tables in docs/commands.md with this first heading. */
function rowsUnder(heading) {
  const tables = read('docs/commands.md').split('\n\n');
  return tables
    .filter((table) => table.startsWith(`| ${heading} |`))
    .flatMap((table) => table.trim().split('\n').slice(2))
    .map((row) => row.split('|').slice(1, -1));
}

const documented = (heading) => rowsUnder(heading).flatMap(([first]) => namesIn(first));

/** The words that stand as text literals in the bridge's code. */
function bridgeWords() {
  const sources = ['src/adapterbiz', 'src/addons'].flatMap((folder) =>
    fs
      .readdirSync(path.join(ROOT, folder), { recursive: true })
      .filter((file) => /\.(cpp|h)$/.test(file))
      .map((file) => read(folder, file)),
  );
  return new Set(captures(sources.join(''), /"(\w+)"/g));
}

test('the reference lists each command and each event once', () => {
  const commands = captures(read('src/adapterbiz/commands.inc'), /^LVRX_COMMAND\((\w+)\)/gm);
  assert.deepEqual(documented('Command').sort(), commands.sort());

  const events = [...bridgeWords()].filter(
    (word) => /^(on|memberChanged)[A-Z]/.test(word) && !MAIL_IMPORT_METHODS.includes(word),
  );
  assert.deepEqual(documented('Event').sort(), events.sort());
});

test('the reference names no parameter or member that the bridge lacks', () => {
  const cells = [
    ...rowsUnder('Command').flatMap(([, parameters, answer = '']) => [parameters, answer]),
    ...rowsUnder('Event').map(([, , data]) => data),
    ...rowsUnder('Record').map(([name, members]) => (name.includes('properties') ? '' : members)),
  ];
  const known = bridgeWords();
  assert.deepEqual(cells.flatMap(namesIn).filter((name) => !known.has(name)), []);
});

test('the reference gives every code that the engine declares, each in a header', () => {
  const CODE = /constexpr int (kErr\w+) = (-?\d+);/g;
  const sources = fs
    .readdirSync(path.join(ROOT, 'src'), { recursive: true })
    .filter((file) => /\.(cpp|h)$/.test(file))
    .map((file) => [file, read('src', file)]);
  const outsideHeaders = sources
    .filter(([file]) => file.endsWith('.cpp'))
    .flatMap(([file, text]) => [...text.matchAll(CODE)].map(([, name]) => `${file}: ${name}`));
  assert.deepEqual(outsideHeaders, []);
  const declared = sources.flatMap(([, text]) => [...text.matchAll(CODE)].map(([, , code]) => Number(code)));
  const listed = new Set();
  for (const [cell] of rowsUnder('Code')) {
    for (const [, from, to] of cell.matchAll(/(-?\d+)(?: to (-?\d+))?/g)) {
      const [low, high] = [Number(from), Number(to ?? from)].sort((a, b) => a - b);
      for (let code = low; code <= high; code++) listed.add(code);
    }
  }
  assert.deepEqual([...new Set(declared)].filter((code) => !listed.has(code)).sort(), []);
});

/** The first cells of the table in `file` whose header row begins with `heading`. */
function firstCells(file, heading) {
  const [table = ''] = read(file)
    .split('\n\n')
    .filter((block) => block.startsWith(`| ${heading} |`));
  return table
    .trim()
    .split('\n')
    .slice(2)
    .map((row) => row.split('|')[1]);
}

test('the README lists every setting, and the architecture every layer in its order', () => {
  const settings = captures(read('src/common/settings.h'), /Setting k\w+\{\s*"(LVRX_\w+)"/g);
  const listed = firstCells('README.md', 'Variable').flatMap(namesIn);
  assert.deepEqual(listed.sort(), settings.sort());

  const [layers] = captures(read('scripts/check-layers.js'), /const LAYERS = \[([^;]*)\];/g);
  const described = firstCells('docs/architecture.md', 'Folder under `src/`');
  const folders = described.flatMap((cell) => captures(cell, /`([\w/]+)`/g));
  assert.deepEqual(folders, captures(layers, /'([\w/]+)'/g));
});

test('the commands that are said to answer the empty text do', async (t) => {
  const world = await World.start(t);
  const ann = await world.initialised('ann@one.test');
  const [idle] = rowsUnder('Command').find(([, answer]) => answer.includes('The empty text'));
  for (const funcID of namesIn(idle)) {
    const answer = await ann.call('GetDataAction', JSON.stringify({ funcID, param: {} }));
    assert.equal(answer, '', funcID);
  }
});

const skip = sanitizer && 'an app does not preload a sanitizer';

test("the README's program runs", { skip }, () => {
  const [program] = captures(read('README.md'), /```js\n([^]*?)```/g);
  const { status, stderr } = spawnSync(process.execPath, ['-e', program], {
    cwd: ROOT,
    stdio: ['ignore', 'ignore', 'pipe'],
    encoding: 'utf8',
    timeout: 120_000,
  });
  assert.deepEqual({ status, stderr }, { status: 0, stderr: 'bob@one.test reads 你好\n' });
});
