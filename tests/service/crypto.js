'use strict';
// The service's cryptography on Node's own crypto module. It shares no code with the engine.
//
// Keys, signatures and ciphertexts are base64url texts, as on the wire; standard base64 is read
// too. Data is a string or a Buffer. The curve, and with it the digest, follows from the key.

const crypto = require('node:crypto');

const P521 = 0;
const SECP256K1 = 3;
const CURVES = { [P521]: 'secp521r1', [SECP256K1]: 'secp256k1' };
const DIGESTS = { secp521r1: 'sha256', secp256k1: 'sm3' };

const BLOCK = 16;
const HEADER = 16;
const SPKI = { format: 'der', type: 'spki' };
const PKCS8 = { format: 'der', type: 'pkcs8' };

// Keys are read once: reading them anew for every frame took a fifth of the work.
const KEPT_KEYS = 4096;

/** `make(text)` kept for each text, forgotten all at once when there are too many. */
function remembered(make) {
  const kept = new Map();
  return (key) => {
    const text = key.toString();
    let value = kept.get(text);
    if (value === undefined) {
      value = make(text);
      if (kept.size >= KEPT_KEYS) kept.clear();
      kept.set(text, value);
    }
    return value;
  };
}

const bytesOf = (text) => Buffer.from(text.toString(), 'base64url');
const publicKeyOf = remembered((text) => crypto.createPublicKey({ key: bytesOf(text), ...SPKI }));
const privateKeyOf = remembered((text) => crypto.createPrivateKey({ key: bytesOf(text), ...PKCS8 }));
const curveOf = (key) => key.asymmetricKeyDetails.namedCurve;

// Opening goes through key objects, which cost a third less than an ECDH object.

/** The uncompressed point of a key object. */
function pointOf(key) {
  const { x, y } = key.export({ format: 'jwk' });
  return Buffer.concat([Buffer.of(4), bytesOf(x), bytesOf(y)]);
}

const publicPointOf = remembered((text) => pointOf(publicKeyOf(text)));

/** What precedes the uncompressed point in the SPKI of any key on the curve of this private key. */
const spkiPrefixOf = remembered((text) => {
  const key = privateKeyOf(text);
  const spki = crypto.createPublicKey(key).export(SPKI);
  return spki.subarray(0, spki.length - pointOf(key).length);
});

/** The public key of a point on the curve of `privateKey`, compressed or not. */
function pointKeyOf(privateKey, point) {
  const curve = curveOf(privateKeyOf(privateKey));
  const uncompressed = crypto.ECDH.convertKey(point, curve, null, null, 'uncompressed');
  const key = Buffer.concat([spkiPrefixOf(privateKey), uncompressed]);
  return crypto.createPublicKey({ key, ...SPKI });
}

const run = (cipher, input) => Buffer.concat([cipher.update(input), cipher.final()]);

/** A new `{ publicKey, privateKey }` for an encrypt method: P521 or SECP256K1. */
function generateKeyPair(keyType = P521) {
  const pair = crypto.generateKeyPairSync('ec', {
    namedCurve: CURVES[keyType],
    publicKeyEncoding: SPKI,
    privateKeyEncoding: PKCS8,
  });
  return {
    publicKey: pair.publicKey.toString('base64url'),
    privateKey: pair.privateKey.toString('base64url'),
  };
}

function sign(privateKey, data) {
  const key = privateKeyOf(privateKey);
  return crypto.sign(DIGESTS[curveOf(key)], Buffer.from(data), key).toString('base64url');
}

/** False, never an exception, for a malformed key or signature. */
function verify(publicKey, data, signature) {
  try {
    const key = publicKeyOf(publicKey);
    return crypto.verify(DIGESTS[curveOf(key)], Buffer.from(data), key, bytesOf(signature));
  } catch {
    return false;
  }
}

function envelopeCipher(secret) {
  const keys = crypto.createHash('sha512').update(secret).digest();
  const aes = (create) => (input) =>
    run(create('aes-256-cbc', keys.subarray(0, 32), Buffer.alloc(BLOCK)).setAutoPadding(false), input);
  return {
    encrypt: aes(crypto.createCipheriv),
    decrypt: aes(crypto.createDecipheriv),
    mac: (body) => crypto.createHmac('sha512', keys.subarray(32)).update(body).digest(),
  };
}

/**
 * A fresh ephemeral key for the holder of `publicKey`: its compressed `point` and the `secret` that
 * they share. Each serves one envelope. Not made with generateKeyPairSync: at the process's exit, a
 * worker thread collecting one of its jobs has been seen to hang the exit.
 */
function agreement(publicKey) {
  const ephemeral = crypto.createECDH(curveOf(publicKeyOf(publicKey)));
  const point = ephemeral.generateKeys(null, 'compressed');
  return { point, secret: ephemeral.computeSecret(publicPointOf(publicKey)) };
}

/** The ECIES envelope of `data` for the holder of `publicKey`. */
const seal = (publicKey, data) => sealWith(agreement(publicKey), data);

/** The envelope of `data` for the holder of the key that `agreement` was made for. */
function sealWith(agreed, data) {
  const point = Buffer.from(agreed.point);
  const cipher = envelopeCipher(agreed.secret);

  const plain = Buffer.from(data);
  const body = cipher.encrypt(Buffer.concat([plain], Math.ceil(plain.length / BLOCK) * BLOCK));
  const mac = cipher.mac(body);
  const header = Buffer.alloc(HEADER);
  [point, mac, body, plain].forEach((field, i) => header.writeUInt32BE(field.length, 4 * i));
  return Buffer.concat([header, point, mac, body]).toString('base64url');
}

/** The Buffer inside an envelope. Throws unless it is intact and for this key. */
function open(privateKey, envelope) {
  const bytes = bytesOf(envelope);
  const [pointSize, macSize, bodySize, plainSize] = [0, 4, 8, 12].map((at) => bytes.readUInt32BE(at));
  const macAt = HEADER + pointSize;
  const bodyAt = macAt + macSize;
  if (bodyAt + bodySize !== bytes.length || bodySize !== Math.ceil(plainSize / BLOCK) * BLOCK) {
    throw new Error('the sizes of the envelope do not add up');
  }

  const sender = pointKeyOf(privateKey, bytes.subarray(HEADER, macAt));
  const secret = crypto.diffieHellman({ privateKey: privateKeyOf(privateKey), publicKey: sender });
  const cipher = envelopeCipher(secret);
  const body = bytes.subarray(bodyAt);
  if (!cipher.mac(body).equals(bytes.subarray(macAt, bodyAt))) {
    throw new Error('the envelope is damaged or for another key');
  }
  return cipher.decrypt(body).subarray(0, plainSize);
}

function groupCipher(create, groupKey) {
  const key = Buffer.from(groupKey);
  const iv = crypto.createHash('md5').update(key).digest('hex').slice(8, 24);
  return create(`aes-${key.length * 8}-cbc`, key, iv);
}

/** Group content under a key of 16, 24 or 32 bytes. */
function groupEncrypt(groupKey, data) {
  return run(groupCipher(crypto.createCipheriv, groupKey), Buffer.from(data)).toString('base64url');
}

function groupDecrypt(groupKey, ciphertext) {
  return run(groupCipher(crypto.createDecipheriv, groupKey), bytesOf(ciphertext));
}

module.exports = {
  P521,
  SECP256K1,
  agreement,
  generateKeyPair,
  sign,
  verify,
  seal,
  sealWith,
  open,
  groupEncrypt,
  groupDecrypt,
};
