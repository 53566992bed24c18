'use strict';

/** The value of a JSON text, or undefined for anything else. */
function parseJson(text) {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

/**
 * Whether a handler that failed was given a body, empty or not, that is not the JSON object or array
 * it expects. The fault is then the client's: it gets a 400, and the log one line without the error.
 * A multipart body has no text and is never blamed.
 */
function blameBody({ text, json }, error, where) {
  if (typeof text !== 'string' || (json !== null && typeof json === 'object')) return false;
  // What the handler tripped on is no news: the body was not what the command takes.
  console.error(`${where}: unreadable body`);
  return true;
}

module.exports = { blameBody, parseJson };
