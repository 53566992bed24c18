'use strict';
// Node itself is not instrumented, so a sanitizer's runtime has to be preloaded into the processes
// that load a sanitized module.

const { execFileSync } = require('node:child_process');

const REPORT = /^.*(?:(?:ERROR|WARNING|FATAL): \w+Sanitizer|: runtime error: |: Assertion '.*' failed)/m;

const runtime = (name) => execFileSync('c++', [`-print-file-name=${name}`], { encoding: 'utf8' }).trim();

const LAUNCHES = {
  asan: () => ({
    env: {
      LD_PRELOAD: runtime('libasan.so'),
      // What only JavaScript's heap points to would count as leaked. The C++ tests look for leaks.
      ASAN_OPTIONS: 'detect_leaks=0:detect_stack_use_after_return=1',
      UBSAN_OPTIONS: 'print_stacktrace=1',
    },
  }),
  tsan: () => ({
    env: {
      LD_PRELOAD: runtime('libtsan.so'),
      TSAN_OPTIONS: `suppressions='${__dirname}/tsan.supp':second_deadlock_stack=1`,
    },
    // V8's own threads are ordered by atomics that ThreadSanitizer cannot see.
    execArgv: ['--single-threaded'],
  }),
};

/** The `name`, `env` and `execArgv` of the module of LVRX_BUILD; undefined for a plain one. */
const build = process.env.LVRX_BUILD;
const sanitizer = LAUNCHES[build] && { name: build, ...LAUNCHES[build]() };

// A report ends with its summary line; what the process wrote after it is not shown.
const REPORT_END = /^SUMMARY: .*$/m;
const MAX_REPORT_CHARS = 64 * 1024;

/** Fails the test file if a process's output holds a report, whatever the test made of its end. */
function failOnReport(output) {
  const start = output.search(REPORT);
  if (start < 0) return;
  const rest = output.slice(start);
  const summary = REPORT_END.exec(rest);
  const end = summary ? summary.index + summary[0].length : MAX_REPORT_CHARS;
  console.error(rest.slice(0, Math.min(end, MAX_REPORT_CHARS)));
  process.exitCode = 1;
}

module.exports = { failOnReport, sanitizer };
