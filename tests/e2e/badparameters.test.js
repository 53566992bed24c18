'use strict';
// Every command, with each of its parameters missing, empty, mistyped, oversized and hostile.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { abusesWithin, toText } = require('./support/abuses');
const { say } = require('./support/chat');
const { SECRETS, SECTIONS } = require('./support/commandtable');
const { isSuccess } = require('./support/user');
const { World } = require('./support/world');

const COMMANDS = fs
  .readFileSync(path.join(__dirname, '../../src/adapterbiz/commands.inc'), 'utf8')
  .match(/(?<=^LVRX_COMMAND\()\w+/gm)
  .filter((name) => name !== 'exitProcess');

/** Sends the command with every abuse and then unspoilt. True when any of that succeeded. */
async function sweep(user, funcID, params, next) {
  const fresh = typeof params === 'function' ? params : () => params;
  let valid = await fresh();
  let succeeded = false;
  for (const [what, spoil] of [...abusesWithin(valid), ['unspoilt', (same) => same]]) {
    const text = await user
      .call('GetDataAction', toText({ funcID, param: spoil(valid) }))
      .catch((cause) => assert.fail(`${funcID} with ${what}: ${cause.message}`));
    const answer = JSON.parse(text || 'null');
    if (!isSuccess(answer?.code ?? 0)) continue;
    succeeded = true;
    await next?.(answer);
    valid = await fresh();
  }
  return succeeded;
}

test('every command answers bad parameters, and the engine lives on', async (t) => {
  const world = await World.start(t);
  const [bob, eve] = await world.loggedIn('bob@one.test', 'eve@one.test');
  // Whatever leaves Ann's folders, by a relative path or by climbing, still lands in `grounds`.
  const grounds = path.join(world.folder, 'grounds');
  const folder = path.join(grounds, 'a/b/c');
  fs.mkdirSync(folder, { recursive: true });
  const ann = await world.initialised('ann@one.test', { folder });
  await ann.run((host, folder) => process.chdir(folder), folder);
  await ann.register();
  await ann.login();

  const worked = new Set();
  for (const [section, rowsOf] of Object.entries(SECTIONS)) {
    await t.test(`${section} commands`, async () => {
      await say(ann, bob, 'still here');
      for (const [names, ...row] of await rowsOf({ world, ann, bob, eve })) {
        for (const name of names.split(' ')) {
          if (await sweep(ann, name, ...row)) worked.add(name);
        }
      }
    });
  }

  const users = [ann, bob, eve];
  for (const user of users) assert.deepEqual(await user.stop(), { code: 0, signal: null });
  const isAllowed = (name) => /^a(\/b(\/c(\/(sdk|log|downloads|files|output)(\/.*)?)?)?)?$/s.test(name);
  assert.deepEqual(fs.readdirSync(grounds, { recursive: true }).filter((name) => !isAllowed(name)), []);
  const written = users.map((user) => user.logs() + user.output()).join('');
  for (const secret of [...Object.values(SECRETS), ann.config.key.login]) {
    assert.equal(written.split('\n').find((line) => line.includes(secret)), undefined);
  }
  // A command that never works has no row, or one that stops at its first check.
  assert.deepEqual(COMMANDS.filter((name) => !worked.has(name)), []);
});
