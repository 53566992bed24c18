'use strict';
// The elliptic-curve work of the service, on threads of its own.
//
// One event loop serves every client, and each frame costs a signature check and often a key
// agreement, a few milliseconds each. Done on the loop, they put it seconds behind on a busy
// machine, and every reply waited, a logout's among them, past the engine's wait. The threads check
// and open frames, and make the ephemeral keys of envelopes ahead of the seals that use them.

const os = require('node:os');
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const { seal, sealWith } = require('../crypto');

const THREADS = Math.max(1, Math.min(4, os.availableParallelism() - 1));
// Jobs given to a thread at once: one more than it runs, so that it never waits for the next.
const JOBS_PER_THREAD = 2;
// Agreements kept ready for a key at first, and at most: each envelope for which none was ready
// doubles the number, since envelopes for one key come in bursts, such as the answers to a device
// that asks many things at once.
const [AGREED_AHEAD, MOST_AGREED_AHEAD] = [4, 32];

const [NOW, LATER] = [0, 1];

const toBuffer = (bytes) => Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length);

class CryptoPool {
  #threads = [];
  #jobs = new Map(); // Sent to a thread, by id.
  #lastJob = 0;
  #waiting = [[], []]; // Jobs for frames, then jobs for later, each in order.
  #agreed = new Map(); // Public key text -> { ready: [agreement], coming, wanted: counts }.

  constructor(threads = THREADS) {
    for (let i = 0; i < threads; i++) this.#threads.push(this.#startThread());
  }

  /** Resolves to whether `signature` of `text` verifies with `publicKey`, false for a bad key. */
  verify(publicKey, text, signature) {
    return this.#run(NOW, 'verify', publicKey, text, signature);
  }

  /** Resolves to the Buffer inside `envelope`; rejects as `open` of crypto.js throws. */
  async open(privateKey, envelope) {
    return toBuffer(await this.#run(NOW, 'open', privateKey.toString(), envelope.toString()));
  }

  /**
   * The envelope of `data` for the holder of `publicKey`, at once. Its ephemeral key was made
   * ahead, unless this is the first envelope for the key or a burst used up those made.
   */
  seal(publicKey, data) {
    const text = publicKey.toString();
    const agreed = this.#agreed.get(text);
    const ready = agreed?.ready.shift();
    const envelope = ready ? sealWith(ready, data) : seal(text, data);
    if (!agreed) this.#agreed.set(text, { ready: [], coming: 0, wanted: AGREED_AHEAD });
    else if (!ready) agreed.wanted = Math.min(2 * agreed.wanted, MOST_AGREED_AHEAD);
    this.#agreeAhead(text);
    return envelope;
  }

  /**
   * Ends the threads. The process ends only after this: a thread stopped by the process's exit in
   * the middle of its work can hold that exit up for good.
   */
  async close() {
    const threads = this.#threads;
    this.#threads = [];
    await Promise.all(threads.map((thread) => thread.terminate()));
  }

  #agreeAhead(publicKey) {
    const agreed = this.#agreed.get(publicKey);
    for (; agreed.ready.length + agreed.coming < agreed.wanted; agreed.coming++) {
      this.#run(LATER, 'agreement', publicKey)
        .then(({ point, secret }) => agreed.ready.push({ point, secret: toBuffer(secret) }))
        .catch((error) => console.error('an agreement made ahead failed:', error))
        .finally(() => agreed.coming--);
    }
  }

  #startThread() {
    const thread = new Worker(path.join(__dirname, 'cryptoworker.js'));
    thread.unref(); // The service ends when its control channel closes, whatever is running.
    thread.running = 0;
    thread.on('message', ({ id, result, error }) => {
      const job = this.#jobs.get(id);
      this.#jobs.delete(id);
      thread.running--;
      if (error === undefined) job.resolve(result);
      else job.reject(new Error(error));
      this.#dispatch();
    });
    thread.on('error', (error) => {
      console.error('a crypto thread failed:', error);
      this.#threads = this.#threads.filter((other) => other !== thread);
      for (const [id, job] of this.#jobs) {
        if (job.thread !== thread) continue;
        this.#jobs.delete(id);
        job.reject(error);
      }
      if (this.#threads.length > 0) return this.#dispatch();
      this.#waiting.flat().forEach((job) => job.reject(error));
      this.#waiting = [[], []];
    });
    return thread;
  }

  #run(when, name, ...args) {
    if (this.#threads.length === 0) return Promise.reject(new Error('no crypto thread is left'));
    const done = new Promise((resolve, reject) => {
      this.#waiting[when].push({ id: ++this.#lastJob, name, args, resolve, reject });
    });
    this.#dispatch();
    return done;
  }

  // Gives the waiting jobs, those for frames first, to the threads that have room.
  #dispatch() {
    for (const thread of this.#threads) {
      while (thread.running < JOBS_PER_THREAD) {
        const job = this.#waiting[NOW].shift() ?? this.#waiting[LATER].shift();
        if (!job) return;
        const { id, name, args } = job;
        this.#jobs.set(id, { ...job, thread });
        thread.running++;
        thread.postMessage({ id, name, args });
      }
    }
  }
}

module.exports = { CryptoPool };
