'use strict';

/** The value of a JSON text, or undefined for anything else. */
function parseJson(text) {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

module.exports = { parseJson };
