'use strict';
// Steps that only root may take, such as mounting, for tests that a plain user's run skips.

const { execFileSync } = require('node:child_process');

/**
 * Runs the command as a step that needs root. Gives null once it has run, or else, in one line, why
 * the test that needs it is skipped.
 */
function rootOnly(what, command, args) {
  if (process.getuid() !== 0) return `${what} needs root, so a plain user's run skips this`;
  try {
    execFileSync(command, args, { stdio: 'pipe' });
    return null;
  } catch (error) {
    const [first] = `${error.stderr || error.message}`.trim().split('\n');
    return `${what} fails on this machine (${first})`;
  }
}

module.exports = { rootOnly };
