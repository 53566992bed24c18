'use strict';
// The stand-in for the messaging service's servers. See README.md.

const readline = require('node:readline');
const { Context } = require('./core/context');

// Buffers travel as base64 and 64-bit integers as decimal text.
function toWire(key, value) {
  if (this[key] instanceof Uint8Array) return Buffer.from(this[key]).toString('base64');
  return typeof value === 'bigint' ? String(value) : value;
}

function send(message) {
  process.stdout.write(`${JSON.stringify(message, toWire)}\n`);
}

async function serve(context, line) {
  const { id, call, args } = JSON.parse(line);
  try {
    send({ id, result: (await context.call(call, args ?? {})) ?? null });
  } catch (error) {
    send({ id, error: `${call}: ${error.message}` });
  }
}

async function main() {
  console.log = console.error; // Standard output belongs to the control channel.
  const context = new Context(`${__dirname}/services`);
  send({ endpoints: await context.start() });
  readline
    .createInterface({ input: process.stdin })
    .on('line', (line) => serve(context, line))
    .on('close', () => context.close().finally(() => process.exit(0)));
}

main();
