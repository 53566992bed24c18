'use strict';

const { randomUUID } = require('node:crypto');
const { encodeFrame } = require('./frames');

/** One client's connection to a gateway. */
class GatewayConnection {
  static #count = 0;

  /** The addresses that are logged in here, each with the public key that its login carried. */
  logins = new Map();

  constructor(gateway, socket) {
    this.id = ++GatewayConnection.#count;
    this.gateway = gateway;
    this.socket = socket.setNoDelay().on('error', () => {});
    this.endpoint = `127.0.0.1:${socket.localPort}`;
  }

  /** The frame of a packet from this gateway. */
  frameOf(packet) {
    return encodeFrame({
      packetId: randomUUID(),
      targetAddress: this.endpoint,
      sendTime: Math.floor(Date.now() / 1000),
      ...packet,
    });
  }

  send(packet) {
    if (!this.silent) this.socket.write(this.frameOf(packet));
  }

  /** Keeps the socket open, but reads and writes nothing more, as a link that died unnoticed. */
  silence() {
    this.silent = true;
    this.socket.pause();
  }

  /** Sends the first half of the packet's frame and closes. */
  cut(packet) {
    const frame = this.frameOf(packet);
    this.socket.write(frame.subarray(0, frame.length >> 1), () => this.socket.destroy());
  }

  toJSON() {
    return { connection: this.id, gateway: this.gateway, addresses: [...this.logins.keys()] };
  }
}

module.exports = { GatewayConnection };
