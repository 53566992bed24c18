'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { rootOnly } = require('./rootonly');

/**
 * Puts the user's data folder on a small file system of its own, which the test ends with. `{skipped}`
 * when this machine lets no test mount one.
 */
function smallDisk(t, user) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lvrx-disk-'));
  const skipped = rootOnly('mounting a tmpfs', 'mount', ['-t', 'tmpfs', '-o', 'size=32m', 'tmpfs', folder]);
  if (skipped) {
    fs.rmdirSync(folder);
    return { skipped };
  }
  t.after(async () => {
    await user.kill();
    execFileSync('umount', [folder]);
    fs.rmdirSync(folder);
  });
  user.sdkDir = folder;
  user.config.dir.sdkDir = folder;
  const filler = path.join(folder, 'filler');
  return {
    /** Takes every byte that is left. */
    fill() {
      const fd = fs.openSync(filler, 'w');
      try {
        for (const size of [1 << 20, 1 << 12, 1]) {
          const chunk = Buffer.alloc(size);
          try {
            for (;;) fs.writeSync(fd, chunk);
          } catch (error) {
            if (error.code !== 'ENOSPC') throw error;
          }
        }
      } finally {
        fs.closeSync(fd);
      }
    },
    free: () => fs.rmSync(filler),
  };
}

/**
 * A world's user whose data folder is a small disk, and a peer, both registered and logged in:
 * `{disk, user, peer}`, or `{skipped}` as smallDisk gives it.
 */
async function loggedInOnSmallDisk(t, world, address, peerAddress) {
  const user = world.user(address);
  const disk = smallDisk(t, user);
  if (disk.skipped) return disk;
  await user.init();
  await user.register();
  const [peer] = await world.registered(peerAddress);
  await Promise.all([user.login(), peer.login()]);
  return { disk, user, peer };
}

module.exports = { loggedInOnSmallDisk, smallDisk };
