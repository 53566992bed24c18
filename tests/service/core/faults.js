'use strict';

const { matches } = require('./journal');

/**
 * Fault switches. A fault is `{kind, match, skip, times, ...details}`: it lets `skip` requests
 * that `match` pass and then hits `times` of them (default 1; -1 for all).
 */
class Faults {
  #kinds;
  #faults = [];

  constructor(kinds) {
    this.#kinds = kinds;
  }

  add(fault) {
    if (!this.#kinds.includes(fault.kind)) throw new Error(`unknown fault kind ${fault.kind}`);
    this.#faults.push({ match: {}, skip: 0, times: 1, ...fault });
  }

  /** The earliest fault that hits `request`, if any. */
  take(request) {
    for (const fault of this.#faults) {
      if (fault.times === 0 || !matches(request, fault.match) || fault.skip-- > 0) continue;
      fault.times--;
      return fault;
    }
    return undefined;
  }

  clear() {
    this.#faults = [];
  }
}

module.exports = { Faults };
