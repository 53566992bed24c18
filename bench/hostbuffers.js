'use strict';
// What the module costs its host's own work: a program that makes 40,000 buffers of 256 KiB to
// 2 MiB and writes to them, timed and its page faults counted, in a process where the engine is
// loaded, initialised and logged in, against the same in a process without it. Each run is a new
// process, the two kinds in turn.

const { spawn } = require('node:child_process');
const { once } = require('node:events');
const path = require('node:path');
const { World } = require('../tests/e2e/support/world');
const { median, report } = require('./support/report');

const RUNS = 9;

/** The host's work; reports its milliseconds and page faults on descriptor 3. */
function makeBuffers() {
  const KIB = 1024;
  const COUNT = 40_000;
  const LIVE = 8;
  const PAGE_STRIDE = 64 * KIB;
  const live = new Array(LIVE);
  let seed = 1;
  const faults = () => {
    const { minorPageFault, majorPageFault } = process.resourceUsage();
    return minorPageFault + majorPageFault;
  };
  const [begin, faultsBefore] = [performance.now(), faults()];
  for (let n = 0; n < COUNT; n++) {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    const size = 256 * KIB + (seed % (1792 * KIB));
    const buffer = Buffer.allocUnsafeSlow(size);
    for (let at = 0; at < size; at += PAGE_STRIDE) buffer[at] = n;
    live[n % LIVE] = buffer;
  }
  const figures = { ms: performance.now() - begin, faults: faults() - faultsBefore };
  require('node:fs').writeSync(3, JSON.stringify(figures));
}

/** Starts the engine as the user and waits for the end of the initial sync, then calls `then`. */
function startEngine(root, config, address, then) {
  const engine = require(root);
  const answer = engine.ClientInit(() => {}, JSON.stringify(config));
  if (!answer.includes('Sdk Init Ok')) throw new Error(answer);
  engine.SetNetworkStatus('1');
  engine.GetDataAction(JSON.stringify({ funcID: 'login', param: { quarid: address } }));
  const poller = setInterval(() => {
    for (let text; (text = engine.GetDataAction('event')) !== ''; ) {
      const event = JSON.parse(text);
      const data = event.response ?? event.param ?? event;
      const report = typeof data === 'string' ? JSON.parse(data) : data;
      if (event.funcID !== 'onSyncQuaridInfo' || report.SyncInfoType !== 5) continue;
      if (report.code !== 0 && !(report.code >= 200 && report.code < 300)) throw new Error(text);
      clearInterval(poller);
      return then();
    }
  }, 2);
}

async function measure(source) {
  const child = spawn(process.execPath, ['-e', source], { stdio: ['ignore', 'ignore', 2, 'pipe'] });
  let output = '';
  child.stdio[3].on('data', (chunk) => (output += chunk));
  const [code] = await once(child, 'close');
  if (code !== 0) throw new Error(`the measured process ended with ${code}`);
  return JSON.parse(output);
}

async function main() {
  const world = await World.start();
  try {
    const [user] = await world.loggedIn('ann@one.test');
    await user.stop();
    const root = path.join(__dirname, '..');
    const bare = `(${makeBuffers})()`;
    const withEngine = `(${startEngine})(${JSON.stringify(root)}, ${JSON.stringify(user.config)},
      ${JSON.stringify(user.address)}, () => { (${makeBuffers})(); process.exit(0); })`;
    const runs = { bare: [], engine: [] };
    for (let run = 0; run < RUNS; run++) {
      runs.bare.push(await measure(bare));
      runs.engine.push(await measure(withEngine));
    }
    const figure = (name, unit, member) => {
      const of = (kind) => median(runs[kind].map((run) => run[member]));
      const [value, floor] = [of('engine'), of('bare')];
      report({ name: `hostbuffers.${name}`, unit, value, floor, limit: 1.05 });
    };
    figure('time', 'ms', 'ms');
    figure('pageFaults', 'faults', 'faults');
  } finally {
    await world.stop();
  }
}

main();
