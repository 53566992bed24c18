'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const { createHash } = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { EngineProcess } = require('./engineprocess');
const { EventLog } = require('./eventlog');

/** The "SyncInfoType" of the reports of a complete initial sync, in order. */
const SYNC_REPORTS = [1, 4, 3, 2, 5];
/** The last report of a sync whose pull left events out, which the engine goes on to fetch. */
const INCOMPLETE = { SyncInfoType: 5, code: 5, desc: 'history incomplete, fetching the rest' };

const isSuccess = (code) => code === 0 || (code >= 200 && code < 300);

function filesIn(folder, suffix) {
  if (!fs.existsSync(folder)) return [];
  const names = fs.readdirSync(folder, { recursive: true }).filter((name) => name.endsWith(suffix));
  return names.sort().map((name) => path.join(folder, name));
}

function storeSecretsTool() {
  const build = path.join(__dirname, '../../../build', process.env.LVRX_BUILD || 'release');
  return path.join(build, 'bin/store_secrets');
}

/** One address on one device: its folders, its engine's process and the events it has received. */
class User {
  events = new EventLog();

  #process;
  #env;
  #unreadStdout;

  /**
   * World makes these. `env` adds to the environment of the engine's process; `unreadStdout`
   * gives it a standard output that nobody reads.
   */
  constructor(
    address,
    { folder, routerUrl, loginKey = 'login-key-of-the-device', env, unreadStdout },
  ) {
    this.address = address;
    this.folder = folder;
    this.sdkDir = path.join(folder, 'sdk');
    this.downloadDir = path.join(folder, 'downloads');
    this.logDir = path.join(folder, 'log');
    this.outputFile = path.join(folder, 'output');
    /** What `init` gives to ClientInit. */
    this.config = {
      dir: { sdkDir: this.sdkDir, tempDownloadDir: this.downloadDir, logDir: this.logDir },
      dns: { url: routerUrl },
      lvrxdns: { url: routerUrl },
      key: { login: loginKey },
      loginInfo: {
        appPath: folder,
        deviceId: path.basename(folder),
        deviceType: 'desktop',
        appVersion: '1.0.0',
        osVersion: '12',
        platform: 'linux',
        language: 'en',
      },
    };
    this.#env = env;
    this.#unreadStdout = unreadStdout;
    this.start();
  }

  // The process.

  /** Starts a new process on the same folders; the previous one must have ended. */
  start() {
    this.events.clear();
    const onEvent = (text) => this.events.add(text);
    this.#process = new EngineProcess({
      outputFile: this.outputFile,
      onEvent,
      env: this.#env,
      unreadStdout: this.#unreadStdout,
    });
  }

  /** Ends the process as an app that is closed, without logging out. Gives `{code, signal}`. */
  stop() {
    return this.#process.stop();
  }

  kill(signal = 'SIGKILL') {
    return this.#process.kill(signal);
  }

  get exited() {
    return this.#process.exited;
  }

  /** Stops the process if it still runs, starts another and initialises it. Does not log in. */
  async restart() {
    await this.stop();
    this.start();
    await this.init();
  }

  // The engine.

  /** Runs `(host, ...args) => result` in the engine's process; see host.js. */
  run(action, ...args) {
    return this.#process.run(action, ...args);
  }

  /** Calls one of the module's six functions and gives its text. */
  call(name, ...args) {
    return this.run(({ engine }, name, args) => engine[name](...args), name, args);
  }

  /** A command's parsed answer; undefined for an empty one. */
  async cmd(name, params = {}) {
    const text = await this.run((host, ...args) => host.command(...args), name, params);
    return text === '' ? undefined : JSON.parse(text);
  }

  /** Like `cmd`, but fails unless the answer's code is a success. */
  async ok(name, params) {
    const answer = await this.cmd(name, params);
    assert.ok(isSuccess(answer?.code), `${this.address}: ${name} gave ${JSON.stringify(answer)}`);
    return answer;
  }

  /** ClientInit's parsed answer, whatever it is. */
  async tryInit(config = this.config) {
    const init = ({ engine }, text) => engine.ClientInit(() => {}, text);
    return JSON.parse(await this.run(init, JSON.stringify(config)));
  }

  /** Initialises the engine and starts to collect its events. */
  async init() {
    assert.deepEqual(await this.tryInit(), { code: 0, desc: 'Sdk Init Ok' });
    await this.run((host) => host.startPolling());
    // The first poll reported the machine's own connectivity, but loopback needs none.
    await this.call('SetNetworkStatus', '1');
  }

  register() {
    return this.ok('registerQuarid', { quarid: this.address });
  }

  /**
   * Logs in and waits until every step of the initial sync has reported success; with `holes` the
   * last may say instead that the history is incomplete.
   */
  async login({ holes = false } = {}) {
    await this.ok('login', { quarid: this.address });
    for (const SyncInfoType of SYNC_REPORTS) {
      const report = await this.waitForEvent('onSyncQuaridInfo', { SyncInfoType });
      const { code, desc } = report;
      const told = holes && SyncInfoType === 5 && code === INCOMPLETE.code && desc === INCOMPLETE.desc;
      assert.ok(isSuccess(code) || told, `${this.address}: the sync gave ${JSON.stringify(report)}`);
    }
  }

  /** The id of this user's session with `peer`, a User or an address. */
  sessionWith(peer) {
    return `${this.address}:${peer.address ?? peer}`;
  }

  // Events.

  /** The data of the next such event; each event satisfies one call. See EventLog. */
  waitForEvent(name, filter, timeoutMs) {
    return this.events.take(name, filter, timeoutMs);
  }

  /** The data of all such events that this process's engine has queued so far. */
  async eventsSoFar(name, filter) {
    await this.run((host) => host.drainEvents());
    return this.events.named(name, filter);
  }

  // What the engine leaves on disk.

  /** The path of the key store of `uid`, on disk or not. */
  storeFile(uid) {
    return path.join(this.sdkDir, `${createHash('md5').update(uid).digest('hex')}.cfs`);
  }

  keyStoreFiles() {
    return filesIn(this.sdkDir, '.cfs');
  }

  /**
   * The private key of the own key store and the key that encrypts the store, each in the forms
   * in which a careless log line would show it.
   */
  keySecrets() {
    const args = [this.sdkDir, this.address.toLowerCase(), this.config.key.login];
    // The security library logs to standard output too; the answer is the last line.
    const output = execFileSync(storeSecretsTool(), args, { encoding: 'utf8' });
    const { privateKey, storeKey } = JSON.parse(output.trim().split('\n').at(-1));
    const forms = (bytes) => [bytes.toString('base64'), bytes.toString('base64url'), bytes.toString('hex')];
    const [key, store] = [privateKey, storeKey].map((text) => Buffer.from(text, 'base64'));
    return [privateKey, ...forms(key), ...forms(store)];
  }

  /** Whether `loginKey` opens the key store of `uid` in `sdkDir`. */
  opensStore(uid, loginKey) {
    try {
      execFileSync(storeSecretsTool(), [this.sdkDir, uid, loginKey], { stdio: 'ignore' });
      return true;
    } catch {
      return false;
    }
  }

  /** Their paths inside `sdkDir`. */
  databases() {
    return filesIn(this.sdkDir, '.db').map((file) => path.relative(this.sdkDir, file));
  }

  /** Standard output and error of all runs. */
  output() {
    return fs.readFileSync(this.outputFile, 'utf8');
  }

  /** The log files' text. It is written in the background: complete only after `stop`. */
  logs() {
    const files = [...filesIn(this.logDir, '.txt'), ...filesIn(this.sdkDir, '.txt')];
    return files.map((file) => fs.readFileSync(file, 'utf8')).join('');
  }

  /** The rows that the sqlite3 tool gives; `database` is a path inside `sdkDir`. */
  query(sql, database = `lvrx_${this.address}.db`) {
    const file = path.join(this.sdkDir, database);
    assert.ok(fs.existsSync(file), `no database ${file}`);
    const args = ['-json', '-cmd', '.timeout 30000', file, sql];
    return JSON.parse(execFileSync('sqlite3', args, { encoding: 'utf8', maxBuffer: Infinity }) || '[]');
  }
}

module.exports = { SYNC_REPORTS, User, isSuccess };
