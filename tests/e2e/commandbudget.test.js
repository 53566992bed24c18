'use strict';
// A command's time on the HTTP services is its own: what it sends, a card's upload among it, ends
// within its budget.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { compose } = require('./support/chat');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const BUDGET_SECONDS = 2;
// The budget and more than enough for a loaded machine under a sanitizer.
const MOST_COMMAND_MS = BUDGET_SECONDS * 1000 + 12_000;
const [VCARD, NOT_UPLOADED] = [4, 10006];

test("a card's upload that the server never finishes ends with the command's budget", async (t) => {
  const world = await World.start(t);
  const ann = await world.initialised('ann@one.test', { env: { LVRX_COMMAND_HTTP_SECONDS: String(BUDGET_SECONDS) } });
  await ann.register();
  await ann.login();
  const feedId = 'BEGIN:VCARD\nVERSION:3.0\nN:Dan\nEND:VCARD\n';
  const draft = await compose(ann, 'carol@gmail.com', '', { bodyType: VCARD, content: { feedId } });
  await world.service.call('http.fault', { kind: 'hold', match: { path: '/uploadFile' } });
  try {
    const answered = ann.cmd('sendMessage', draft);
    const late = waitUntil(() => false, 'the answer within the budget', MOST_COMMAND_MS);
    assert.equal((await Promise.race([answered, late])).code, NOT_UPLOADED);
  } finally {
    await world.service.call('http.release');
  }
});
