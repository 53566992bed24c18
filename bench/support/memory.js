'use strict';
// Huge texts, and what a process's memory is.

const MIB = 2 ** 20;

/** A text of ordinary words, `mib` MiB long, that begins with `tag`. */
function hugeText(tag, mib) {
  const words = 'the quick brown fox jumps over a lazy dog while seven wizards quietly hex ';
  return `${tag} ${words.repeat(Math.ceil((mib * MIB) / words.length))}`.slice(0, mib * MIB);
}

/** Runs in the receiver's process: its memory in MiB after a full garbage collection. */
function memory({ require }, resetPeak) {
  const fs = require('node:fs');
  require('node:v8').setFlagsFromString('--expose-gc');
  require('node:vm').runInNewContext('gc')();
  const status = fs.readFileSync('/proc/self/status', 'utf8');
  const mib = (field) => Number(status.match(RegExp(`^${field}:\\s+(\\d+)`, 'm'))[1]) / 1024;
  const figures = { peak: mib('VmHWM'), resident: mib('VmRSS') };
  if (resetPeak) fs.writeFileSync('/proc/self/clear_refs', '5');
  return figures;
}

module.exports = { hugeText, memory };
