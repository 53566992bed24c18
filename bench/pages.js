'use strict';
// The newest page of a chat whose messages carry local numbers, at 50,000 messages against 1,000,
// through the module. They are numbered as failed sends after one message of the server's: 1000,
// then 1001 to 1999, and 1999 again for all that follow, since the local numbers ran out.

const assert = require('node:assert/strict');
const { World } = require('../tests/e2e/support/world');
const { median, report } = require('./support/report');
const { fillSession } = require('./support/sessions');

const TEXT = 'A line of ordinary length, 也有一些中文 🙂';

/** Milliseconds for the newest page of the session once it holds `count` messages. */
async function newestPageTime(user, peer, count) {
  const { sessionId } = await fillSession(
    user,
    peer,
    count,
    `'${user.address}', '${peer}', 'm' || n, min(999 + n, 1999), n, 1, 0, 2 - (n = 1), 1,
     json_object('text', '${TEXT}')`,
  );

  const readPages = (host, query) =>
    Array.from({ length: 300 }, () => {
      const start = performance.now();
      const page = host.command('getMessageList', query);
      return [performance.now() - start, JSON.parse(page).msgList?.length];
    });
  const samples = await user.run(readPages, { sessionId, pageSize: 20 });
  assert.equal(samples.at(-1)[1], 20);
  return median(samples.map(([time]) => time));
}

async function measure(world) {
  const [ann] = await world.loggedIn('ann@one.test');
  const floor = await newestPageTime(ann, 'bob@one.test', 1000);
  const value = await newestPageTime(ann, 'bob@one.test', 50_000);
  report({ name: 'pages.newestLocal', unit: 'ms', value, floor, limit: 2 });
}

World.start().then((world) => measure(world).finally(() => world.stop()));
