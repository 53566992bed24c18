'use strict';
// The threads that do the services' elliptic-curve work. See core/cryptopool.js.

const { CryptoPool } = require('../core/cryptopool');

module.exports = () => new CryptoPool();
