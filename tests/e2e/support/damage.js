'use strict';
// Damaged files, and what a folder holds before and after.

const { createHash } = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');

const HEAD_SIZE = 100;
const FLIPPED_SIZE = 16;

/** Each turns a file's bytes into damaged ones. */
const CONTENT_DAMAGES = [
  ['cut to nothing', () => Buffer.alloc(0)],
  ['cut in half', (bytes) => bytes.subarray(0, Math.floor(bytes.length / 2))],
  ['head zeroed', (bytes) => Buffer.concat([Buffer.alloc(Math.min(HEAD_SIZE, bytes.length)), bytes.subarray(HEAD_SIZE)])],
  ['bytes flipped', (bytes) => {
    const flipped = Buffer.from(bytes);
    const start = Math.floor(bytes.length / 2);
    for (let i = start; i < Math.min(start + FLIPPED_SIZE, bytes.length); i++) flipped[i] ^= 0xff;
    return flipped;
  }],
];

/**
 * The entries of a folder by name, links not followed: `{link}` with the link's text,
 * `{directory: true}`, or a file's `{size, sha256}`; each with its `mode` when asked.
 */
function entriesIn(folder, { withModes = false } = {}) {
  const entries = new Map();
  for (const name of fs.readdirSync(folder).sort()) {
    const file = path.join(folder, name);
    const status = fs.lstatSync(file);
    let entry;
    if (status.isSymbolicLink()) entry = { link: fs.readlinkSync(file) };
    else if (status.isDirectory()) entry = { directory: true };
    else {
      const bytes = fs.readFileSync(file);
      entry = { size: bytes.length, sha256: createHash('sha256').update(bytes).digest('hex') };
    }
    entries.set(name, withModes ? { ...entry, mode: status.mode } : entry);
  }
  return entries;
}

/** The name of the file that an entry set aside as damaged was, or undefined for another one. */
function keptUnder(name) {
  const match = /^(.+?)\.damaged-(?:\d{8}-\d{6}(?:-\d+)?|\d+)(-wal|-shm|-journal)?$/.exec(name);
  return match ? match[1] + (match[2] ?? '') : undefined;
}

module.exports = { CONTENT_DAMAGES, entriesIn, keptUnder };
