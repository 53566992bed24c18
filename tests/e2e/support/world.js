'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const { StandInService } = require('../../service/client');
const { User } = require('./user');

// The service logs, with the tests they belong to, to show should the run fail.
const keptLogs = [];

function keepForFailure(name = 'a world', logFile = '') {
  const text = fs.existsSync(logFile) ? fs.readFileSync(logFile, 'utf8') : '';
  if (!text) return;
  if (keptLogs.length === 0) {
    process.on('exit', () => {
      if (!process.exitCode) return;
      for (const { name, text } of keptLogs) {
        console.error(`The stand-in service's log in ${name}:\n${text}`);
      }
    });
  }
  keptLogs.push({ name, text });
}

// Every eight seconds a test that runs on says so, since the run's report shows it only once it ends.
// A thread of its own keeps time and writes the note straight to standard error, so that a test whose
// event loop is held up (by a synchronous child process, say) still says it. Under the test runner
// that is the runner's standard error where it is a terminal or a pipe: what a test file writes to
// its own reaches the terminal only when the runner reports the file, after the files before it.
// A file is left to the report, since a second writer there would overwrite the runner's lines.
const STILL_RUNNING_MS = 8_000;

function noteDescriptor() {
  if (!process.env.NODE_TEST_CONTEXT) return 2;
  const runners = `/proc/${process.ppid}/fd/2`;
  let fd;
  try {
    fd = fs.openSync(runners, 'a');
  } catch {
    // A socket, say, which cannot be opened again, or another user's pipe or terminal.
    return controllingTerminal(runners) ?? 2;
  }
  if (!fs.fstatSync(fd).isFile()) return fd;
  fs.closeSync(fd);
  return 2;
}

// A terminal that this user may not open by its name, such as root's after an interactive `su`, is
// still the session's controlling terminal, which /dev/tty opens for every process in the session.
function controllingTerminal(runners) {
  try {
    const terminal = fs.statSync(runners);
    const stat = fs.readFileSync('/proc/self/stat', 'utf8');
    // After the process's name: its state, parent, group, session and controlling terminal.
    const [, , , , controlling] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (terminal.isCharacterDevice() && Number(controlling) === terminal.rdev) {
      return fs.openSync('/dev/tty', 'a');
    }
  } catch {
    // No controlling terminal.
  }
  return undefined;
}

const BEAT_SOURCE = `
  const fs = require('node:fs');
  const { parentPort, workerData: { every, fd } } = require('node:worker_threads');
  const running = new Map();
  parentPort.on('message', ({ id, name }) => {
    if (name === undefined) running.delete(id);
    else running.set(id, { name, started: Date.now(), said: 0 });
  });
  setInterval(() => {
    for (const test of running.values()) {
      const beats = Math.floor((Date.now() - test.started) / every);
      if (beats <= test.said) continue;
      test.said = beats;
      const seconds = Math.round((Date.now() - test.started) / 1000);
      fs.writeSync(fd, \`… still running after \${seconds} s: \${test.name}\\n\`);
    }
  }, 250);
`;
let beat;
let lastTest = 0;

function sayWhileRunning(t) {
  if (!beat) {
    beat = new Worker(BEAT_SOURCE, { eval: true, workerData: { every: STILL_RUNNING_MS, fd: noteDescriptor() } });
    beat.unref();
  }
  const id = ++lastTest;
  beat.postMessage({ id, name: t.name });
  t.after(() => beat.postMessage({ id }));
}

/** A stand-in service and its users, in a temporary folder. See README.md. */
class World {
  #users = [];

  /**
   * Given a test or suite context `t`, the world ends with it; otherwise call `stop`. What the
   * service logs goes to `logFile`, which a failed run shows at its end.
   */
  static async start(t) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lvrx-'));
    const logFile = path.join(folder, 'service.log');
    const world = new World(await StandInService.start({ logFile }), folder, logFile);
    t?.after(() => world.stop(t));
    if (t) sayWhileRunning(t);
    return world;
  }

  constructor(service, folder, logFile) {
    this.service = service;
    this.folder = folder;
    this.logFile = logFile;
  }

  /** A user with fresh folders whose process has only loaded the module. Options: see User. */
  user(address = 'ann@one.test', options = {}) {
    const folder = path.join(this.folder, `device-${this.#users.length + 1}`);
    fs.mkdirSync(folder);
    const user = new User(address, { folder, routerUrl: this.service.endpoints.http, ...options });
    this.#users.push(user);
    return user;
  }

  /** A user whose engine is initialised. */
  async initialised(address, options) {
    const user = this.user(address, options);
    await user.init();
    return user;
  }

  /** A user for each address, whose key the service knows. */
  async registered(...addresses) {
    const users = await Promise.all(addresses.map((address) => this.initialised(address)));
    await Promise.all(users.map((user) => user.register()));
    return users;
  }

  /** A user for each address, all registered first, then logged in and synced. */
  async loggedIn(...addresses) {
    const users = await this.registered(...addresses);
    await Promise.all(users.map((user) => user.login()));
    return users;
  }

  /** Another device of `user`: the same key stores and nothing else. Initialised, not logged in. */
  async secondDevice(user) {
    const device = this.user(user.address, { loginKey: user.config.key.login });
    fs.mkdirSync(device.sdkDir);
    for (const file of user.keyStoreFiles()) {
      fs.copyFileSync(file, path.join(device.sdkDir, path.basename(file)));
    }
    await device.init();
    return device;
  }

  /** `t.passed`, where Node has it, keeps the log of a test that passed from a failed run's end. */
  async stop(t) {
    await Promise.all(this.#users.map((user) => user.kill()));
    await this.service.stop();
    if (t?.passed !== true) keepForFailure(t?.name, this.logFile);
    if (process.env.LVRX_KEEP_FOLDERS) console.error(`kept ${this.folder}`);
    // Off the event loop: a world that many devices used takes seconds to remove, and the test's
    // still-running notes go on meanwhile.
    else await fs.promises.rm(this.folder, { recursive: true });
  }
}

module.exports = { World };
