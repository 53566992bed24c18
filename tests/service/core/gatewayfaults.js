'use strict';

const { setTimeout: sleep } = require('node:timers/promises');
const { toBytes } = require('./frames');

/**
 * The gateway's fault kinds. Each takes the exchange and the fault's details. In the exchange,
 * `run()` handles the request and resolves to the reply, and `canned(details)` makes one up.
 */
function gatewayFaults(released) {
  return {
    drop: () => {},
    lose: ({ run }) => run(),
    refuse: ({ connection }) => connection.socket.destroy(),
    stall: ({ connection }) => connection.socket.pause(),
    answer: ({ connection, canned }, details) => connection.send(canned(details)),
    delay: async ({ connection, run }, { ms }) => connection.send(await sleep(ms).then(run)),
    cut: async ({ connection, run }) => connection.cut(await run()),
    hold: async ({ connection, run }) => {
      const [reply] = await Promise.all([run(), released()]);
      connection.send(reply);
    },
    // Like `hold`, but the handler runs only on the release, so it sees what came meanwhile.
    late: async ({ connection, run }) => {
      await released();
      connection.send(await run());
    },
    garble: async ({ connection, run }) => {
      const reply = await run();
      connection.send({ ...reply, payload: toBytes(reply.payload).map((byte) => byte ^ 0x55) });
    },
    duplicate: async ({ connection, run }) => {
      const reply = await run();
      connection.send(reply);
      connection.send(reply);
    },
  };
}

module.exports = { gatewayFaults };
