'use strict';

/** Items by key, for the lists that a client fetches as "what changed since my version". */
class VersionedList {
  version = 0;

  #entries = new Map();

  /** The item, unless it is absent or removed. */
  get(key) {
    const entry = this.#entries.get(key);
    return entry?.removed ? undefined : entry?.item;
  }

  set(key, item) {
    const version = ++this.version;
    const added = this.get(key) ? this.#entries.get(key).added : version;
    this.#entries.set(key, { item, added, version });
  }

  remove(key) {
    const entry = this.#entries.get(key);
    if (entry) Object.assign(entry, { removed: true, version: ++this.version });
  }

  /** The items that were added, updated and removed after `version`. */
  since(version) {
    const changes = { added: [], updated: [], removed: [] };
    for (const entry of this.#entries.values()) {
      if (entry.version <= version) continue;
      const kind = entry.removed ? 'removed' : entry.added > version ? 'added' : 'updated';
      changes[kind].push(entry.item);
    }
    return changes;
  }
}

/** A function that gives the list of an owner, making it on first use. */
function listsByOwner() {
  const lists = new Map();
  return (owner) => lists.get(owner) ?? lists.set(owner, new VersionedList()).get(owner);
}

module.exports = { listsByOwner };
