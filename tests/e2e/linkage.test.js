'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const path = require('node:path');
const { test } = require('node:test');

const binary = path.join(__dirname, '../../build', process.env.LVRX_BUILD || 'release', 'lvrx.node');

function symbols(which) {
  const listing = execFileSync('nm', ['-D', '--format=just-symbols', which, binary]);
  return listing.toString().trim().split('\n');
}

test('the module exports nothing but its entry points', () => {
  assert.deepEqual(symbols('--defined-only').sort(), [
    'napi_register_module_v1',
    'node_api_module_get_api_version_v1',
  ]);
});

test("the module takes neither OpenSSL, zlib, SQLite nor V8 from the host, and lacks nothing of its own", () => {
  const foreign = /^(EVP_|RAND_|BIO_|OPENSSL_|sqlite3_|inflate|deflate|crc32|_ZN2v8|_ZNK?4(lvrx|krel|tlog))/;
  assert.deepEqual(symbols('--undefined-only').filter((name) => foreign.test(name)), []);
});
