'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const { test } = require('node:test');
const { sanitizer } = require('./support/sanitizers');

const skip = sanitizer && 'an app does not preload a sanitizer';

test('the demo runs to its end', { skip }, () => {
  const demo = require.resolve('../../examples/demo');
  const output = execFileSync(process.execPath, [demo], { encoding: 'utf8' });
  assert.match(output, /Bob restarts[^]*十二点见/);
});
