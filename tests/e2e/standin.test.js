'use strict';
// The stand-in itself: what it does with requests that no engine should send.

const assert = require('node:assert/strict');
const { once } = require('node:events');
const net = require('node:net');
const { test } = require('node:test');
const { StandInService } = require('../service/client');
const frames = require('../service/core/frames');

const CONTACT_LIST = { space: 5, command: 3 };

/** The reply's payload to each of the frames, sent on one connection. */
async function exchange(endpoint, packets) {
  const [host, port] = endpoint.split(':');
  const socket = net.connect(Number(port), host);
  const replies = [];
  socket.on('data', frames.frameSplitter((frame) => replies.push(frames.decodeFrame(frame))));
  for (const packet of packets) socket.write(frames.encodeFrame(packet));
  while (replies.length < packets.length) await once(socket, 'data');
  socket.destroy();
  return replies.map(({ payload }) => JSON.parse(payload));
}

test('a body that its handler cannot read gets a 400 and one line in the log', async (t) => {
  const service = await StandInService.start({ keepLog: true });
  t.after(() => service.stop());
  await service.call('gateway.options', { verify: false });

  // A JSON array is no more a command's body than a text is.
  const bodies = ['not JSON', '', '[]', 'null'];
  const packets = bodies.map((payload, i) => ({ ...CONTACT_LIST, packetId: `p${i}`, payload }));
  const replies = await exchange(service.endpoints.gateway, packets);
  assert.deepEqual(replies, bodies.map(() => ({ code: 400, message: 'unreadable body' })));

  const posts = [
    ['/quaridStatus', 'not JSON'],
    ['/otm/public/domain/listByNames', '{"names": []}'],
  ];
  for (const [route, body] of posts) {
    const response = await fetch(`${service.endpoints.http}${route}`, { method: 'POST', body });
    assert.deepEqual([response.status, await response.text()], [400, 'unreadable body'], route);
  }

  await service.stop(); // Then its log is all read.
  const where = [...bodies.map(() => 'gateway 5/3'), ...posts.map(([route]) => `http POST ${route}`)];
  assert.deepEqual(service.log().trimEnd().split('\n'), where.map((it) => `${it}: unreadable body`));
});
