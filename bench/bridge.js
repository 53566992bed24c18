'use strict';
// What the module costs its host: start-up, idle memory, an empty event poll and a trivial command.

const { spawn } = require('node:child_process');
const { once } = require('node:events');
const path = require('node:path');
const { World } = require('../tests/e2e/support/world');
const { median, report } = require('./support/report');

const STARTS = 21;
const ROUNDS = 15;
const MIB = 2 ** 20;

const initScript = (config) => `
  const answer = require(${JSON.stringify(path.join(__dirname, '..'))})
    .ClientInit(() => {}, ${JSON.stringify(JSON.stringify(config))});
  if (!answer.includes('Sdk Init Ok')) throw new Error(answer);`;

/** Milliseconds until a new process has run `script`, and its resident MiB after `idleMs` more. */
async function measureProcess(script, idleMs = 0) {
  const source = `${script};
    const { writeSync } = require('fs');
    writeSync(3, ' ');
    setTimeout(() => writeSync(3, String(process.memoryUsage.rss())), ${idleMs});`;
  const begin = performance.now();
  const child = spawn(process.execPath, ['-e', source], { stdio: ['ignore', 'ignore', 2, 'pipe'] });
  let [ms, output] = [undefined, ''];
  child.stdio[3].on('data', (chunk) => {
    ms ??= performance.now() - begin;
    output += chunk;
  });
  const [code] = await once(child, 'close');
  if (code !== 0) throw new Error(`the measured process ended with ${code}`);
  return { ms, mib: Number(output) / MIB };
}

async function measureStartAndMemory(script) {
  const [bare, engine] = [[], []];
  for (let run = 0; run < STARTS; run++) {
    bare.push((await measureProcess('0')).ms);
    engine.push((await measureProcess(script)).ms);
  }
  report({ name: 'bridge.start', unit: 'ms', value: median(engine), floor: median(bare), limit: 2 });

  const [value, floor] = await Promise.all(
    [script, '0'].map(async (each) => (await measureProcess(each, 1000)).mib),
  );
  report({ name: 'bridge.idleMemory', unit: 'MiB', value, floor, limit: 1.6 });
}

/** Runs in the engine's process. Nanoseconds for one call. */
const timeCalls = ({ engine }, name, text, count) => {
  const call = engine[name];
  const begin = process.hrtime.bigint();
  for (let done = 0; done < count; done++) call(text);
  return Number(process.hrtime.bigint() - begin) / count;
};

async function measureCalls(user) {
  const command = JSON.stringify({ funcID: 'initDB', param: { quarid: user.address } });
  const [echoes, polls, commands] = [[], [], []];
  for (let round = 0; round < ROUNDS; round++) {
    echoes.push(await user.run(timeCalls, 'TestDataAction', 'x', 200_000));
    polls.push(await user.run(timeCalls, 'GetDataAction', 'event', 200_000));
    commands.push(await user.run(timeCalls, 'GetDataAction', command, 2_000));
  }
  const floor = median(echoes);
  report({ name: 'bridge.emptyPoll', unit: 'ns', value: median(polls), floor, limit: 3 });
  report({ name: 'bridge.trivialCommand', unit: 'ns', value: median(commands), floor, limit: 100 });
}

async function main() {
  const world = await World.start();
  try {
    const user = await world.initialised();
    await measureCalls(user);
    await user.stop();
    await measureStartAndMemory(initScript(user.config));
  } finally {
    await world.stop();
  }
}

main();
