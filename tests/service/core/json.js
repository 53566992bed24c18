'use strict';

/** The value of a JSON text, or undefined for anything else. */
function parseJson(text) {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

// The bodies that a handler can be given, by what it reads.
const BODIES = {
  object: (json) => json !== null && typeof json === 'object' && !Array.isArray(json),
  array: (json) => Array.isArray(json),
  any: () => true,
};

/**
 * Whether the request's body is the kind of JSON (`body`: 'object', 'array' or 'any') that its
 * handler reads. When it is not, the fault is the client's: the handler does not run, the client
 * gets a 400, and the log one line.
 */
function isReadable({ json }, body, where) {
  if (BODIES[body](json)) return true;
  console.error(`${where}: unreadable body`);
  return false;
}

module.exports = { isReadable, parseJson };
