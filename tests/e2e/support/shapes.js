'use strict';
// The shapes of a stranger's message and names that once passed the index's bound of 64 KiB a
// text, for the tests and the benchmark that hold them to it.

const { compose } = require('./chat');
const { Group } = require('./groups');
const { waitUntil } = require('./wait');

const KIB = 1024;
const MIB = KIB * KIB;

/** `bytes` of words that begin with "needle TAG", which a search finds. */
const words = (tag, bytes) => `needle ${tag} `.padEnd(bytes, 'word ');

/** `value` inside `depth` objects. */
const nested = (depth, value) => (depth === 0 ? value : { in: nested(depth - 1, value) });

/** Contents by search tag: a plain text of 64 KiB, and the shapes set against it. */
const SHAPES = {
  plain: { text: words('plain', 64 * KIB) },
  many: {
    text: 'needle many',
    ...Object.fromEntries(Array.from({ length: 170 }, (_, n) => [`s${n}`, 'x'.repeat(60_000)])),
  },
  key: { text: 'needle key', ['k'.repeat(10 * MIB)]: 1 },
  deep: { text: 'needle deep', list: Array.from({ length: 170 }, () => ({ t: 'y'.repeat(60_000) })) },
  // Values that hold no text at all, nested 900 deep; and members named by a character or two.
  empty: { text: 'needle empty', list: nested(900, Array.from({ length: 1_000_000 }, (_, n) => ['', [], {}][n % 3])) },
  names: {
    text: 'needle names',
    ...Object.fromEntries(Array.from({ length: 200_000 }, (_, n) => [n.toString(36), ''])),
  },
};

/** Sends `content`, and any further `fields`, from `sender` to `receiver`, who must receive it. */
async function sendContent(sender, receiver, content, fields) {
  const draft = await compose(sender, receiver, '', { content, ...fields });
  await sender.ok('sendMessage', draft);
  await receiver.waitForEvent('onRecvMsg', { msgId: draft.msgId });
}

/** A command's answer as the text that the engine gives. */
const answerText = (user, name, params) => user.run((host, ...args) => host.command(...args), name, params);

/** The answer of `searchMsg` for the tag's phrase once it has exactly `hits` hits. */
const searchHit = (user, tag, hits = 1) =>
  waitUntil(async () => {
    const text = await answerText(user, 'searchMsg', { quarid: user.address, searchTxt: `"needle ${tag}"` });
    return JSON.parse(text).messages?.length === hits && text;
  }, `${hits} hits for ${tag}`);

/** D-groups of `admin` that `member` is in, renamed by the admin to each of `names`. */
async function namedGroups(world, admin, member, names) {
  const groups = [];
  for (const [n, name] of names.entries()) {
    const group = await Group.create(world, 'd', admin, { id: `named${n}${member.address.split('@')[0]}` });
    await group.admit(member);
    await group.ok(admin, 'updateGroupCardInfo', { groupName: name });
    groups.push(group);
  }
  return groups;
}

module.exports = { KIB, MIB, SHAPES, answerText, namedGroups, searchHit, sendContent, words };
