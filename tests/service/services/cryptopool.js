'use strict';
// The threads that do the services' elliptic-curve work. See core/cryptopool.js.

const { CryptoPool } = require('../core/cryptopool');

module.exports = (context) => {
  const pool = new CryptoPool();
  context.onClose(() => pool.close());
  return pool;
};
