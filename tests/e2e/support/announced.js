'use strict';
// What a device's engine announced to its app. A message is announced live by "onRecvMsg" or as
// history in the list of "onRecvOfflineMsgs", which a pull or a fetch brings: a member who has just
// joined may fetch a text before its push comes. Either way a message is announced once.

const fs = require('node:fs');
const { EventLog, toPredicate } = require('./eventlog');
const { waitUntil } = require('./wait');

/** The messages that fetches and pulls brought as history so far, parsed, that fit `filter`. */
function fetchedMessages(user, filter) {
  const offline = user.events.named('onRecvOfflineMsgs');
  const messages = offline.flatMap(({ msgList = [] }) => msgList.map((text) => JSON.parse(text)));
  return messages.filter(toPredicate(filter));
}

/** The messages that the user's engine announced so far, live or as history, that fit `filter`. */
const announcedMessages = (user, filter) => [
  ...user.events.named('onRecvMsg', filter),
  ...fetchedMessages(user, filter),
];

/** The ids of those messages, each as often as it was announced. */
const announcedIds = (user, filter) => announcedMessages(user, filter).map(({ msgId }) => msgId);

/** The same, once the events that the engine has queued so far have come over. */
async function announcedSoFar(user, filter) {
  await user.run((host) => host.drainEvents());
  return announcedIds(user, filter);
}

/** The message as the user's engine announced it, live or as history; undefined before that. */
const announcedAs = (user, msgId) =>
  announcedMessages(user).find((message) => message.msgId === msgId);

/** Waits until each of the users has announced the message, live or as history. */
const allHeard = (users, msgId) =>
  Promise.all(
    users.map((user) => waitUntil(() => announcedAs(user, msgId), `${user.address} hears ${msgId}`)),
  );

/** The ids of the stored records that an event announces: messages, topics, replies, notices. */
function announcedBy({ name, data }) {
  if (name === 'onRecvMsg') return [data.msgId];
  if (name === 'onRecvOfflineMsgs') return (data.msgList ?? []).map((text) => JSON.parse(text).msgId);
  if (name === 'onRecvNewTopicMessage') return [data.message.msgId];
  if (name === 'onRecvTopicReply') return [data.reply.msgId];
  if (typeof data?.msg === 'string') return [JSON.parse(data.msg).msgId]; // A group's notice.
  return [];
}

/** Whether the user's engine has announced the record, whatever its kind. */
const hasAnnounced = (user, id) => user.events.all.some((event) => announcedBy(event).includes(id));

/**
 * What the app of one device had, from the journal that its host writes before each next poll (give
 * `file` to the device as LVRX_EVENT_JOURNAL). Each run of the process is a segment; a kill may cost
 * the last event of a segment its receipt.
 */
class Journal {
  file;
  #read = 0;
  segments = [];

  constructor(file) {
    this.file = file;
  }

  /** Closes the segment of a process that has ended, or the set-up's with the process alive. */
  endSegment({ killed = false } = {}) {
    const text = fs.existsSync(this.file) ? fs.readFileSync(this.file, 'utf8') : '';
    const lines = text.slice(this.#read).split('\n');
    // After the last whole line: nothing, a line that a kill cut short, or one still being written.
    const rest = lines.pop();
    this.#read = killed ? text.length : text.length - rest.length;
    const events = new EventLog();
    for (const line of lines) events.add(JSON.parse(line));
    this.segments.push({ killed, events: events.all.map(announcedBy) });
  }

  /** Each id as often as it was announced. */
  get announced() {
    return this.segments.flatMap(({ events }) => events.flat());
  }

  /** The ids whose event was the last of a killed segment. */
  get mayRepeat() {
    return new Set(
      this.segments.filter(({ killed }) => killed).flatMap(({ events }) => events.at(-1) ?? []),
    );
  }
}

module.exports = {
  Journal,
  allHeard,
  announcedAs,
  announcedBy,
  announcedIds,
  announcedMessages,
  announcedSoFar,
  fetchedMessages,
  hasAnnounced,
};
