'use strict';
// A thread of the crypto pool: runs the functions of crypto.js that the pool names.

const { parentPort } = require('node:worker_threads');
const crypto = require('../crypto');

// Buffers arrive as Uint8Arrays, whose text is not their bytes: the pool sends texts instead.
parentPort.on('message', ({ id, name, args }) => {
  try {
    parentPort.postMessage({ id, result: crypto[name](...args) });
  } catch (error) {
    parentPort.postMessage({ id, error: error.message });
  }
});
