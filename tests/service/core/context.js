'use strict';

const { once } = require('node:events');
const fs = require('node:fs');
const path = require('node:path');
const { Faults } = require('./faults');
const { Journal } = require('./journal');

/** What every service file receives: the other services, control calls and listening ports. */
class Context {
  /** Announced on start. Complete by the time the first request or control call arrives. */
  endpoints = {};

  #folder;
  #services = new Map();
  #controls = new Map();
  #starting = [];
  #settling = [];
  #closing = [];

  constructor(folder) {
    this.#folder = folder;
  }

  /** What services/`name`.js returned; it is set up on first use, so file order never matters. */
  use(name) {
    if (!this.#services.has(name)) {
      this.#services.set(name, require(path.join(this.#folder, name))(this));
    }
    return this.#services.get(name);
  }

  /** Offers `handler(args)`, which may be async, to the tests. */
  control(name, handler) {
    if (this.#controls.has(name)) throw new Error(`control call ${name} is defined twice`);
    this.#controls.set(name, handler);
  }

  /** A log that tests read with the control calls `name`, `name`.wait and `name`.clear. */
  journal(name) {
    const journal = new Journal();
    this.control(name, (filter) => journal.find(filter));
    this.control(`${name}.wait`, ({ count, timeoutMs, ...filter }) =>
      journal.wait(filter, count, timeoutMs),
    );
    this.control(`${name}.clear`, () => journal.clear());
    return journal;
  }

  /** Fault switches that tests set with the control calls `name` and `name`.clear. */
  faults(name, kinds) {
    const faults = new Faults(kinds);
    this.control(name, (fault) => faults.add(fault));
    this.control(`${name}.clear`, () => faults.clear());
    return faults;
  }

  /** Listens on a free loopback port and announces `prefix` + "127.0.0.1:port" as `name`. */
  listen(name, server, prefix = '') {
    const listening = once(server.listen(0, '127.0.0.1'), 'listening').then(
      () => (this.endpoints[name] = `${prefix}127.0.0.1:${server.address().port}`),
    );
    this.#starting.push(listening);
    return listening;
  }

  /** Sets up every service and resolves to the endpoints. */
  async start() {
    const files = fs.readdirSync(this.#folder).filter((file) => file.endsWith('.js'));
    for (const file of files.sort()) this.use(path.basename(file, '.js'));
    await Promise.all(this.#starting);
    return this.endpoints;
  }

  /**
   * Makes each control call wait for `settled()` first, so that it finds handled what came before
   * it, as though it had been taken in at once.
   */
  settleBeforeControls(settled) {
    this.#settling.push(settled);
  }

  /** Makes `close()` run `closer()`, which may be async. */
  onClose(closer) {
    this.#closing.push(closer);
  }

  /** Ends what the services started that would outlive the control channel, such as threads. */
  async close() {
    await Promise.all(this.#closing.map((closer) => closer()));
  }

  async call(name, args) {
    if (!this.#controls.has(name)) throw new Error('no such control call');
    await Promise.all(this.#settling.map((settled) => settled()));
    return this.#controls.get(name)(args);
  }
}

module.exports = { Context };
