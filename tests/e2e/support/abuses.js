'use strict';
// Spoils a command's valid parameters, one value at a time.

const path = require('node:path');

// SQLite reallocates as it reads a search word, which takes quadratic time under AddressSanitizer.
const fillerFor = (name) => 'x'.repeat(name === 'searchTxt' ? 3_000 : 100_000);
const MISSING = undefined;
// JavaScript's numbers cannot hold these, so they travel as marked texts until `toText`.
const WIDE_NUMBERS = ['9223372036854775807', '9223372036854775808', '-9223372036854775808'];

function textAbuses(text, filler) {
  const common = { empty: '', mistyped: 7 };
  // Writing where a path says is a command's job, so a path stays in its folder.
  if (path.isAbsolute(text)) return { ...common, oversized: text + filler };
  const abuses = { ...common, metacharacters: `'"%s%n\\*(\r\n😀${text}\0` };
  const isSessionId = /^[^:]+@[^:]+:/.test(text);
  for (const [what, prefix] of Object.entries({ oversized: filler, climbing: '/../../../' })) {
    abuses[what] = prefix + text;
    if (isSessionId) abuses[`${what} peer`] = text.replace(':', `:${prefix}`);
  }
  return abuses;
}

function abusesOf(value, name) {
  if (typeof value === 'string') return textAbuses(value, fillerFor(name));
  if (typeof value === 'boolean') return { mistyped: 'true' };
  if (typeof value === 'number') {
    const numbers = [0, -1, 2 ** 31 - 1, -(2 ** 31), 2 ** 31, 1e308].map((each) => [each, each]);
    const wide = WIDE_NUMBERS.map((digits) => [digits, `<${digits}>`]);
    return Object.fromEntries([...numbers, ...wide, ['mistyped', '7']]);
  }
  if (Array.isArray(value)) {
    return { empty: [], mistyped: { 0: value[0] }, oversized: Array(50).fill(value[0]) };
  }
  return { empty: {}, mistyped: [value] };
}

const withMember = (parent, key, value) =>
  Object.assign(Array.isArray(parent) ? [] : {}, parent, { [key]: value });

/**
 * `[what, spoil]` for every abuse of `valid` and of its members at any depth. `spoil` applies it to
 * that value or to a fresh one of the same shape.
 */
function* abusesWithin(valid, name) {
  yield ['missing', () => MISSING];
  for (const what of Object.keys(abusesOf(valid, name))) {
    yield [what, (fresh) => abusesOf(fresh, name)[what]];
  }
  if (typeof valid !== 'object') return;
  for (const [key, member] of Object.entries(valid)) {
    for (const [what, spoil] of abusesWithin(member, key)) {
      yield [`${key} ${what}`, (fresh) => withMember(fresh, key, spoil(fresh[key]))];
    }
  }
}

const toText = (envelope) => JSON.stringify(envelope).replace(/"<(-?\d+)>"/g, '$1');

module.exports = { abusesWithin, toText };
