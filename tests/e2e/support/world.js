'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { StandInService } = require('../../service/client');
const { User } = require('./user');

/** A stand-in service and its users, in a temporary folder. See README.md. */
class World {
  #users = [];

  /** Given a test or suite context `t`, the world ends with it; otherwise call `stop`. */
  static async start(t) {
    const world = new World(await StandInService.start());
    t?.after(() => world.stop());
    return world;
  }

  constructor(service) {
    this.service = service;
    this.folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lvrx-'));
  }

  /** A user with fresh folders whose process has only loaded the module. Options: see User. */
  user(address = 'ann@one.test', options = {}) {
    const folder = path.join(this.folder, `device-${this.#users.length + 1}`);
    fs.mkdirSync(folder);
    const user = new User(address, { folder, routerUrl: this.service.endpoints.http, ...options });
    this.#users.push(user);
    return user;
  }

  /** A user whose engine is initialised. */
  async initialised(address, options) {
    const user = this.user(address, options);
    await user.init();
    return user;
  }

  /** A user for each address, whose key the service knows. */
  async registered(...addresses) {
    const users = await Promise.all(addresses.map((address) => this.initialised(address)));
    await Promise.all(users.map((user) => user.register()));
    return users;
  }

  /** A user for each address, all registered first, then logged in and synced. */
  async loggedIn(...addresses) {
    const users = await this.registered(...addresses);
    await Promise.all(users.map((user) => user.login()));
    return users;
  }

  /** Another device of `user`: the same key stores and nothing else. Initialised, not logged in. */
  async secondDevice(user) {
    const device = this.user(user.address, { loginKey: user.config.key.login });
    fs.mkdirSync(device.sdkDir);
    for (const file of user.keyStoreFiles()) {
      fs.copyFileSync(file, path.join(device.sdkDir, path.basename(file)));
    }
    await device.init();
    return device;
  }

  async stop() {
    await Promise.all(this.#users.map((user) => user.kill()));
    await this.service.stop();
    if (process.env.LVRX_KEEP_FOLDERS) console.error(`kept ${this.folder}`);
    else fs.rmSync(this.folder, { recursive: true });
  }
}

module.exports = { World };
