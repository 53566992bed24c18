#!/usr/bin/env node
// Fails when a file under src/ includes a header of a folder that lies above its own.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

// From the bottom up. A folder may include itself and the entries before it; the folders within one
// inner list may not include each other. A subfolder that is not listed counts as its parent.
const LAYERS = [
  'platform',
  'common',
  'tlog',
  'common/task',
  'alg',
  'http',
  'tdb',
  'vkm',
  'connect',
  'business/upload',
  'chat/model',
  'chat/api',
  'chat/db',
  'chat/ftsdb',
  'chat/router',
  'chat/codec',
  'chat/session',
  ['chat/message', 'chat/contact', 'chat/group', 'chat/topic', 'chat/search'],
  'chat/client',
  'adapterbiz',
  'addons/nodebridge',
];

const ranks = new Map(LAYERS.flatMap((entry, rank) => [entry].flat().map((name) => [name, rank])));

function layerOf(file) {
  const folder = path.dirname(file);
  if (folder === '.') return undefined;
  return ranks.has(folder) ? folder : layerOf(folder);
}

function faultsOf(file, text) {
  const own = layerOf(file);
  if (!own) return [`${file} lies in no layer`];
  return [...text.matchAll(/^#include "(.+)"/gm)]
    .map(([, header]) => ({ header, layer: layerOf(header) }))
    .filter(({ layer }) => layer !== own && !(ranks.get(layer) < ranks.get(own)))
    .map(({ header }) => `${file} may not include "${header}"`);
}

const src = path.join(__dirname, '..', 'src');
const faults = fs
  .readdirSync(src, { recursive: true })
  .filter((file) => /\.(h|cpp|inc)$/.test(file))
  .flatMap((file) => faultsOf(file, fs.readFileSync(path.join(src, file), 'utf8')));

for (const fault of faults) console.error(fault);
process.exitCode = faults.length > 0 ? 1 : 0;
