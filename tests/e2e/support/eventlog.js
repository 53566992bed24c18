'use strict';

const { EventEmitter, once } = require('node:events');
const { matches } = require('../../service/core/journal');
const { PATIENCE_MS } = require('./wait');

// An event's members stand beside "funcID", in "param" or in "response", which may be JSON text.
function dataOf({ funcID, ...members }) {
  if (funcID === 'onSendRawLvrxAsync') return members; // Its "response" is whatever the gateway said.
  const data = members.response ?? members.param ?? members;
  return typeof data === 'string' ? JSON.parse(data) : data;
}

function toPredicate(filter = () => true) {
  return typeof filter === 'function' ? filter : (data) => matches(data, filter);
}

/** The events that a user has received. A filter is a predicate, or members that must be there. */
class EventLog {
  /** `{name, data, text}` for each event, in order of arrival. */
  all = [];

  #taken = new Set();
  #arrivals = new EventEmitter().setMaxListeners(0);

  add(text) {
    const event = JSON.parse(text);
    this.all.push({ name: event.funcID, data: dataOf(event), text });
    this.#arrivals.emit('event');
  }

  /** The data of every such event so far, taken or not. */
  named(name, filter) {
    return this.#find(name, filter).map(({ data }) => data);
  }

  /** The data of the oldest such event that no earlier call took; waits for one if need be. */
  async take(name, filter, timeoutMs = PATIENCE_MS) {
    const signal = AbortSignal.timeout(timeoutMs);
    for (;;) {
      const event = this.#find(name, filter).find((each) => !this.#taken.has(each));
      if (event) {
        this.#taken.add(event);
        return event.data;
      }
      if (signal.aborted) throw new Error(this.#describeMiss(name, filter));
      await once(this.#arrivals, 'event', { signal }).catch(() => {});
    }
  }

  clear() {
    this.all = [];
    this.#taken.clear();
  }

  #find(name, filter) {
    const fits = toPredicate(filter);
    return this.all.filter((event) => event.name === name && fits(event.data));
  }

  #describeMiss(name, filter) {
    const latest = this.all.slice(-10).map((event) => `${event.name} ${JSON.stringify(event.data)}`);
    const wanted = JSON.stringify(filter) ?? filter ?? '';
    return `no event ${name} ${wanted}; the latest were:\n${latest.join('\n')}`;
  }
}

module.exports = { EventLog, toPredicate };
