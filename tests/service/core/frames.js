'use strict';
// The gateway's wire format. A packet is `{space, command, payload, ...header fields}`.

const { createHash } = require('node:crypto');
const protobuf = require('protobufjs');

const PREFIX_SIZE = 12;
const LENGTH_SIZE = 4;
const VERSION = 2;

const { Header, Login, Status } = protobuf.parse(`
  syntax = "proto3";
  message Header {
    string deviceId = 1;  string signature = 3;   int32 encryptType = 4;  fixed64 sendTime = 5;
    string packetId = 6;  string sender = 7;      string senderPK = 8;    string receiver = 9;
    string receiverPK = 10;  string at = 11;      string topic = 12;      string extraData = 13;
    string targetAddress = 14;
  }
  message Login {
    string platform = 2;  string osVer = 3;  string appVer = 4;  string lang = 5;  string quarid = 6;
  }
  message Status { int32 code = 1; }
`).root.nested;

const decode = (type, bytes) => type.toObject(type.decode(bytes), { defaults: true, longs: Number });

/** A Buffer or a text as it is, anything else as JSON. */
function toBytes(payload = '') {
  const isRaw = typeof payload === 'string' || payload instanceof Uint8Array;
  return Buffer.from(isRaw ? payload : JSON.stringify(payload));
}

function encodeFrame({ space, command, payload, ...fields }) {
  const header = Header.encode(fields).finish();
  const frame = Buffer.concat([Buffer.alloc(PREFIX_SIZE), header, toBytes(payload)]);
  frame.writeUInt32BE(frame.length - LENGTH_SIZE);
  [space, command, VERSION, header.length].forEach((n, i) => frame.writeUInt16BE(n, 4 + 2 * i));
  return frame;
}

/** The space and command of a whole frame. */
const commandOf = (frame) => ({ space: frame.readUInt16BE(4), command: frame.readUInt16BE(6) });

/** The packet in a whole frame. Throws when the header is not protobuf. */
function decodeFrame(frame) {
  const payloadAt = PREFIX_SIZE + frame.readUInt16BE(10);
  return {
    ...commandOf(frame),
    ...decode(Header, frame.subarray(PREFIX_SIZE, payloadAt)),
    payload: frame.subarray(payloadAt),
  };
}

/** A function that takes the chunks of a stream and calls `onFrame` with each whole frame. */
function frameSplitter(onFrame) {
  let chunks = [];
  let buffered = 0;
  let needed = PREFIX_SIZE;
  return (chunk) => {
    chunks.push(chunk);
    buffered += chunk.length;
    while (buffered >= needed) {
      const bytes = chunks.length === 1 ? chunks[0] : Buffer.concat(chunks);
      const size = Math.max(PREFIX_SIZE, LENGTH_SIZE + bytes.readUInt32BE());
      const taken = size <= buffered ? size : 0;
      chunks = taken < buffered ? [bytes.subarray(taken)] : [];
      buffered -= taken;
      needed = taken ? PREFIX_SIZE : size;
      if (taken) onFrame(bytes.subarray(0, taken));
    }
  };
}

/** What a packet's signature covers. */
function signedText({ space, command, targetAddress, sendTime, payload }) {
  const digest = payload.length ? createHash('sha256').update(payload).digest('hex') : '';
  return `${space + command}${targetAddress}${sendTime}${digest}`;
}

module.exports = {
  commandOf,
  decodeFrame,
  decodeLogin: (payload) => decode(Login, payload),
  encodeFrame,
  encodeStatus: (code) => Status.encode({ code }).finish(),
  frameSplitter,
  signedText,
  toBytes,
};
