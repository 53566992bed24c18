'use strict';

const { execFileSync } = require('node:child_process');

/** The text of a vCard with that name and further lines. */
function vCard(name, ...lines) {
  return ['BEGIN:VCARD', 'VERSION:3.0', `N:${name}`, ...lines, 'END:VCARD', ''].join('\n');
}

/** What an independent parser reads: the values of each property, by its name in lower case. */
function readVCard(text) {
  const script = `import json, sys, vobject
card = vobject.readOne(sys.stdin.read(), transform=False)
print(json.dumps({name: [line.value for line in lines] for name, lines in card.contents.items()}))`;
  return JSON.parse(execFileSync('/usr/bin/python3', ['-X', 'utf8', '-c', script], { input: text }));
}

module.exports = { readVCard, vCard };
