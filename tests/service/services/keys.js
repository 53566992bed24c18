'use strict';
// The public key of each address, as key text. Returns the Map, for other services to share.

module.exports = (context) => {
  const keys = new Map();
  context.control('keys.set', ({ address, publicKey }) => void keys.set(address, publicKey));
  context.control('keys.get', ({ address }) => keys.get(address));
  return keys;
};
