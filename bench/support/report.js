'use strict';

const rounded = (number) => Number(number.toFixed(3));

/** Prints one figure; a ratio above its limit makes the process exit with 1. */
function report({ name, unit, value, floor, limit }) {
  const ratio = value / floor;
  const figure = { name, unit, value: rounded(value), floor: rounded(floor), ratio: rounded(ratio), limit };
  console.log(JSON.stringify(figure));
  if (!(ratio <= limit)) process.exitCode = 1;
}

function median(samples) {
  return [...samples].sort((a, b) => a - b)[Math.floor(samples.length / 2)];
}

module.exports = { median, report };
