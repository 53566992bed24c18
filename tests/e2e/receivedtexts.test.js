'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { encodeFrame } = require('../service/core/frames');
const { seal } = require('../service/crypto');
const { messageRows, page, textOf } = require('./support/chat');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const EVE = 'eve@one.test';

// A text with a lone continuation byte, an unfinished lead byte before a letter and one at the
// very end, between characters of two, three and four bytes that must all come through.
const SENT = Buffer.concat([
  Buffer.from('ç bad'),
  Buffer.from([0xc3]),
  Buffer.from('good '),
  Buffer.from([0x80]),
  Buffer.from(' € 😀 tail'),
  Buffer.from([0xc3]),
]);
const SHOWN = 'ç bad\ufffdgood \ufffd € 😀 tail\ufffd';

/** The frame that a stranger's own client would push, with `content` as raw bytes. */
function strangersMessage(receiver, receiversKey, msgId, text) {
  const [before, after] = JSON.stringify({
    from: EVE,
    to: receiver,
    body_type: 1,
    msg_id: msgId,
    content: '{"text":"%TEXT%"}',
  }).split('%TEXT%');
  const payload = Buffer.concat([Buffer.from(before), text, Buffer.from(after)]);
  const frame = encodeFrame({
    space: 1,
    command: 1,
    sender: EVE,
    receiver,
    encryptType: 4,
    payload: seal(receiversKey, payload),
  });
  return { eventType: 0, from: EVE, to: receiver, msgId, seqId: 7, message: frame.toString('base64url') };
}

test('invalid UTF-8 from a peer reaches JavaScript repaired, and is stored as it came', async (t) => {
  const world = await World.start(t);
  const [bob] = await world.loggedIn('bob@one.test');
  const bobsKey = await world.service.call('keys.get', { address: bob.address });
  const payload = strangersMessage(bob.address, bobsKey, 'raw', SENT);
  await world.service.call('gateway.push', { address: bob.address, payload });

  const event = await bob.waitForEvent('onRecvMsg', { msgId: 'raw' });
  assert.equal(textOf(event), SHOWN);
  const [listed] = await page(bob, EVE);
  assert.equal(textOf(listed), SHOWN);
  // The search index is written behind the store.
  let hits = [];
  await waitUntil(async () => {
    hits = (await bob.cmd('searchMsg', { quarid: bob.address, searchTxt: 'tail' })).messages ?? [];
    return hits.length === 1;
  }, 'the message in the index');
  assert.equal(textOf(hits[0]), SHOWN);

  const [session] = (await bob.ok('getSessionList', { quarid: bob.address })).sessionList;
  assert.equal(session.lastMsgId, 'raw');
  const table = session.msgTableName;
  const [{ stored }] = bob.query(`select hex(content) as stored from ${table} where msgId = 'raw'`);
  const content = Buffer.concat([Buffer.from('{"text":"'), SENT, Buffer.from('"}')]);
  assert.equal(stored, content.toString('hex').toUpperCase());
});

test('a text of over a mebibyte from a peer reaches JavaScript and the store as a short one does', async (t) => {
  const world = await World.start(t);
  const [bob] = await world.loggedIn('bob@one.test');
  const bobsKey = await world.service.call('keys.get', { address: bob.address });
  // A frame this large is opened when its turn comes, not ahead, and its text let go of then.
  const filler = 'x'.repeat(2 ** 20);
  const sent = Buffer.concat([SENT, Buffer.from(filler), SENT]);
  const shown = `${SHOWN}${filler}${SHOWN}`;
  const payload = strangersMessage(bob.address, bobsKey, 'large', sent);
  await world.service.call('gateway.push', { address: bob.address, payload });

  const event = await bob.waitForEvent('onRecvMsg', { msgId: 'large' });
  // Compared without assert.equal, which would print a mebibyte on a failure.
  assert.ok(textOf(event) === shown, 'the announced text');
  const [listed] = await page(bob, EVE);
  assert.ok(textOf(listed) === shown, 'the listed text');
  const [session] = (await bob.ok('getSessionList', { quarid: bob.address })).sessionList;
  const table = session.msgTableName;
  const [{ stored }] = bob.query(`select hex(content) as stored from ${table} where msgId = 'large'`);
  const content = Buffer.concat([Buffer.from('{"text":"'), sent, Buffer.from('"}')]);
  assert.ok(stored === content.toString('hex').toUpperCase(), 'the stored content');
});
