'use strict';

// Each pair of "4_8,15_-1" is an open interval; -1 leaves it open in the direction of the page.
function fitsFilter(seqId, filterSeqIds, before) {
  return filterSeqIds.split(',').some((pair) => {
    const [near, far] = pair.split('_').map(Number);
    return before ? seqId < near && seqId > far : seqId > near && (far === -1 || seqId < far);
  });
}

/** The page that a message sync asks for, out of `items`, which ascend by "seqId". */
function pageOf(items, { seqId: anchor, pageSize, signal, filterSeqIds }) {
  const before = signal === 'before';
  const wanted = items.filter(
    ({ seqId }) =>
      (before ? anchor === 0 || seqId < anchor : seqId > anchor) &&
      (!filterSeqIds || fitsFilter(seqId, filterSeqIds, before)),
  );
  return before ? wanted.slice(-pageSize) : wanted.slice(0, pageSize);
}

module.exports = { pageOf };
