'use strict';
// A setting is read whole, with its units, or refused for its default with one WARNING that names
// it and the value; either way the engine goes on as the setting it took says.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { World } = require('./support/world');

// Each row is one device: what it sets, whether the value is taken, and what the engine then does.
// A log bound of 16 KiB has parts of 2 KiB, which a login fills; one of 512 MiB has none. Where the
// log folder is a file, the warnings go to standard output instead: the logger's reads before it
// knows that, the reply limit's at the login after it.
const ROWS = [
  { env: { LVRX_REPLY_LIMIT: '4M' }, taken: true },
  { env: { LVRX_REPLY_LIMIT: '1e6' }, taken: false },
  { env: { LVRX_REPLY_LIMIT: '99999999999999999999' }, taken: false },
  { env: { LVRX_REPLY_LIMIT: '4 M' }, taken: false },
  { env: { LVRX_COMMAND_HTTP_SECONDS: '9300000000' }, taken: false },
  { env: { LVRX_COMMAND_HTTP_SECONDS: '20s' }, taken: false },
  { env: { LVRX_LOG_BYTES: '16k' }, taken: true, parts: true },
  { env: { LVRX_LOG_BYTES: '1G' }, taken: true, parts: false },
  { env: { LVRX_LOG_BYTES: '512M' }, taken: true, parts: false },
  { env: { LVRX_LOG_BYTES: '1e9' }, taken: false, parts: false },
  { env: { LVRX_LOG_BYTES: 'abc' }, taken: false, parts: false },
  { env: { LVRX_LOG_BYTES: '0x100000' }, taken: false, parts: false },
  { env: { LVRX_LOG_BYTES: '1K' }, taken: false, parts: false },
  { env: { LVRX_PING_INTERVAL: '-5' }, taken: false },
  { env: { LVRX_LOG_BYTES: 'abc' }, taken: false, noFolder: true },
  { env: { LVRX_REPLY_LIMIT: '1e6' }, taken: false, noFolder: true },
];

/** The WARNING lines of the user's log that name `variable`. */
function warningsOf(user, variable, noFolder) {
  if (noFolder) return user.output().split('\n').filter((line) => line.includes(variable));
  const names = fs.readdirSync(user.logDir).filter((name) => /^radav.*_warning\.txt/.test(name));
  const text = names.map((name) => fs.readFileSync(path.join(user.logDir, name), 'utf8')).join('');
  return text.split('\n').filter((line) => line.includes(variable));
}

test('settings are read whole with their units, or leave the default with one warning', async (t) => {
  const world = await World.start(t);
  const [bob] = await world.loggedIn('bob@one.test');
  const users = ROWS.map(({ env }, n) => world.user(`user${n}@one.test`, { env }));
  for (const [n, { noFolder }] of ROWS.entries()) if (noFolder) fs.writeFileSync(users[n].logDir, '');
  await Promise.all(
    users.map(async (user) => {
      await user.init();
      await user.register();
      await user.login();
      // Requests of a command of its own: a key look-up goes to the service.
      await user.ok('getQuridDetailFromServer', { quarid: bob.address });
      await user.stop();
    }),
  );
  for (const [n, { env, taken, parts, noFolder }] of ROWS.entries()) {
    const [[variable, value]] = Object.entries(env);
    const why = `${variable}=${value}`;
    const warnings = warningsOf(users[n], variable, noFolder);
    if (taken) assert.deepEqual(warnings, [], why);
    else assert.equal(warnings.length, 1, `${why}: ${warnings}`);
    if (!taken) assert.ok(warnings[0].includes(`${variable}="${value}"`), warnings[0]);
    if (parts === undefined) continue;
    const hasParts = fs.readdirSync(users[n].logDir).some((name) => name.includes('.part'));
    assert.equal(hasParts, parts, why);
  }
});
