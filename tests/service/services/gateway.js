'use strict';
// The TCP gateways, on which the other services register their commands. See README.md.

const { EventEmitter, once } = require('node:events');
const net = require('node:net');
const frames = require('../core/frames');
const { GatewayConnection } = require('../core/gatewayconnection');
const { gatewayFaults } = require('../core/gatewayfaults');
const { matches } = require('../core/journal');
const { isReadable, parseJson } = require('../core/json');

const GATEWAYS = ['gateway', 'gateway2'];
const CONTROL_SPACE = 0;
const [PING, PONG, LOGIN, LOGOUT] = [1, 2, 101, 102];
const ONLINE_NOTIFY = { space: 3, command: 3 };
const ENCRYPTED_FOR_RECEIVER = 4;

class Reply {
  constructor(payload, header = {}) {
    this.packet = { ...header, payload };
  }
}

const ok = (data) => ({ code: 200, message: 'success', data });
const fail = (code, message = '') => ({ code, message });

// Control commands are answered in protobuf, all others in JSON.
const statusFor = (request, code, message) =>
  request.space === CONTROL_SPACE ? frames.encodeStatus(code) : fail(code, message);

function replyTo({ space, command, packetId, sender, receiver }, result) {
  const packet = result instanceof Reply ? result.packet : { payload: result ?? ok() };
  return { space, command, packetId, sender: receiver, receiver: sender, ...packet };
}

module.exports = (context) => {
  const keys = context.use('keys');
  const crypto = context.use('cryptopool');
  const holds = new EventEmitter().setMaxListeners(0);
  const kinds = gatewayFaults(() => once(holds, 'release'));
  const faults = context.faults('gateway.fault', Object.keys(kinds));
  const received = context.journal('gateway.frames');
  const accepted = context.journal('gateway.accepted');
  const options = { verify: true, record: true, hangUp: false, pong: true };
  const connections = new Set();
  const unhandled = new Set(); // Of every connection, each frame's turn until it is handled.
  const privateKeys = new Map();
  const routes = [];

  async function isSigned(connection, packet) {
    if (!options.verify) return false;
    const { sender, senderPK, signature } = packet;
    const key = keys.get(sender) ?? (senderPK || connection.logins.get(sender));
    return crypto.verify(key, frames.signedText(packet), signature);
  }

  async function plainText({ encryptType, receiverPK, payload }) {
    const privateKey = encryptType === ENCRYPTED_FOR_RECEIVER && privateKeys.get(receiverPK);
    return (privateKey ? await crypto.open(privateKey, payload) : payload).toString();
  }

  async function readRequest(connection, frame) {
    const packet = frames.decodeFrame(frame);
    const loggedIn = connection.logins.has(packet.sender);
    const [text, verified] = await Promise.all([plainText(packet), isSigned(connection, packet)]);
    const isLogin = packet.space === CONTROL_SPACE && packet.command === LOGIN;
    return {
      ...packet,
      frame,
      text,
      json: isLogin ? frames.decodeLogin(packet.payload) : parseJson(text),
      gateway: connection.gateway,
      connection: connection.id,
      short: packet.deviceId === packet.packetId,
      loggedIn,
      verified,
    };
  }

  function handle(connection, request) {
    const isControl = request.space === CONTROL_SPACE;
    if (options.verify && !request.verified) {
      return statusFor(request, isControl ? 403 : 401, 'bad signature');
    }
    if (!isControl) {
      const route = routes.find(({ filter }) => matches(request, filter));
      if (!route) return fail(404, 'unknown command');
      const where = `gateway ${request.space}/${request.command}`;
      if (!isReadable(request, route.body, where)) return fail(400, 'unreadable body');
      return route.handler(request);
    }
    if (request.command === LOGIN) connection.logins.set(request.sender, request.senderPK);
    if (request.command === LOGOUT) connection.logins.delete(request.sender);
    return statusFor(request, 200);
  }

  async function run(connection, request) {
    try {
      return replyTo(request, await handle(connection, request));
    } catch (error) {
      console.error(error);
      return replyTo(request, statusFor(request, 500, error.message));
    }
  }

  async function serve(connection, request) {
    if (options.record) received.add(request);
    if (request.space === CONTROL_SPACE && request.command === PING) {
      return options.pong && connection.send({ space: CONTROL_SPACE, command: PONG });
    }
    const fault = faults.take(request);
    if (!fault) return connection.send(await run(connection, request));
    const canned = ({ code = 200, message, payload, header }) =>
      replyTo(request, new Reply(payload ?? statusFor(request, code, message), header));
    return kinds[fault.kind]({ connection, canned, run: () => run(connection, request) }, fault);
  }

  function accept(gateway, socket) {
    const connection = new GatewayConnection(gateway, socket);
    accepted.add(connection.toJSON());
    if (options.hangUp) return socket.destroy();
    const failed = (error) => {
      console.error(error);
      socket.destroy();
    };
    // Frames are read, their signatures checked and their payloads opened, all at once on the
    // crypto threads, but handled one after another as they came; a reply that is held or delayed
    // holds up no other. A frame is read once the logins and logouts before it are handled, since
    // they change the keys that verify it.
    const handle = ({ request, error }) =>
      error ? failed(error) : void serve(connection, request).catch(failed);
    let handled = Promise.resolve();
    let loginsKnown = handled;
    const onFrame = (frame) => {
      const reading = loginsKnown
        .then(() => readRequest(connection, frame))
        .then((request) => ({ request }), (error) => ({ error }));
      const turn = handled.then(() => reading).then(handle);
      unhandled.add(turn);
      turn.then(() => unhandled.delete(turn));
      handled = turn;
      const { space, command } = frames.commandOf(frame);
      if (space === CONTROL_SPACE && (command === LOGIN || command === LOGOUT)) loginsKnown = handled;
    };
    connections.add(connection);
    socket.on('data', frames.frameSplitter(onFrame));
    socket.on('close', () => connections.delete(connection));
  }

  // A test's control call comes after the frames that came before it, which its faults do not touch.
  context.settleBeforeControls(() => Promise.all(unhandled));

  for (const name of GATEWAYS) {
    context.listen(name, net.createServer((socket) => accept(name, socket)));
  }

  const select = ({ address, gateway } = {}) =>
    [...connections].filter(
      (c) => (!address || c.logins.has(address)) && (!gateway || c.gateway === gateway),
    );

  // Does `action` to each of the connections and answers their number.
  function forEach(selected, action) {
    selected.forEach(action);
    return selected.length;
  }

  function push(address, packet, except) {
    const devices = select({ address }).filter(({ id }) => id !== except);
    return forEach(devices, (c) => c.send({ ...ONLINE_NOTIFY, receiver: address, ...packet }));
  }

  context.control('gateway.options', (changes) => void Object.assign(options, changes));
  context.control('gateway.release', () => void holds.emit('release'));
  context.control('gateway.connections', select);
  context.control('gateway.push', ({ address, ...packet }) => push(address, packet));
  context.control('gateway.close', (which) => forEach(select(which), (c) => c.socket.destroy()));
  context.control('gateway.silence', (which) => forEach(select(which), (c) => c.silence()));
  context.control('gateway.write', ({ bytes, ...which }) =>
    forEach(select(which), (c) => c.socket.write(Buffer.from(bytes, 'base64'))),
  );

  return {
    // `body` is what the handler reads of the payload: by default a JSON object.
    on: (space, command, handler, { body = 'object' } = {}) =>
      void routes.push({ filter: { space, command }, handler, body }),
    // The filter says what the payload holds.
    onMatch: (filter, handler) => void routes.unshift({ filter, handler, body: 'any' }),
    addRecipient: ({ publicKey, privateKey }) => void privateKeys.set(publicKey, privateKey),
    reply: (payload, header) => new Reply(payload, header),
    ok,
    fail,
    push,
  };
};
