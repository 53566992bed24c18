'use strict';

/** Whether `value` has all that `filter` has, at any depth. A text ending in "*" is a prefix. */
function matches(value, filter) {
  if (typeof filter === 'string' && filter.endsWith('*')) {
    return typeof value === 'string' && value.startsWith(filter.slice(0, -1));
  }
  if (filter === null || typeof filter !== 'object') return value === filter;
  return Object.entries(filter).every(([key, wanted]) => matches(value?.[key], wanted));
}

/** What a service has received, in order of arrival. */
class Journal {
  #entries = [];
  #watchers = new Set();

  add(entry) {
    this.#entries.push(entry);
    for (const watcher of this.#watchers) watcher();
  }

  find(filter = {}) {
    return this.#entries.filter((entry) => matches(entry, filter));
  }

  /** Resolves to the matching entries once there are `count` of them. */
  wait(filter, count = 1, timeoutMs = 60_000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.#watchers.delete(check);
        reject(new Error(`saw ${this.find(filter).length} of ${count} ${JSON.stringify(filter)}`));
      }, timeoutMs);
      const check = () => {
        const found = this.find(filter);
        if (found.length < count) return;
        clearTimeout(timer);
        this.#watchers.delete(check);
        resolve(found);
      };
      this.#watchers.add(check);
      check();
    });
  }

  clear() {
    this.#entries = [];
  }
}

module.exports = { Journal, matches };
