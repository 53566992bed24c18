'use strict';
// Topics (command space 14). A gateway keeps the copies of its own addresses only. It numbers the
// topics of each address and the replies of each topic, and answers 463 to what it has already.
// Lists leave out revoked and deleted replies, whose numbers are then holes.
//
//   topics.spoil {address, topicId, msgId}  Makes the address's copy of a post or reply unreadable.
//   topics.options {hold}                   While true, the events of replies wait for
//                                           `events.release`, as pushes that come late.

const SPACE = 14;
const [POST, REPLY, DELETE_REPLY, REVOKE_REPLY, LIST_REPLIES, LIST, QUERY] = [1, 2, 3, 4, 5, 6, 7];
const [ARCHIVE, QUERY_REPLIES, DELETE] = [9, 10, 16];
const [POSTED, REPLIED, REPLY_REVOKED, REPLY_DELETED, DELETED] = [21, 22, 23, 24, 25];
const [ANY, ACTIVE, REMOVED] = [-1, 0, 2];
const DUPLICATE = 463;

/** The page next to a number, nearest first. Number 0 starts at the end that the page leaves. */
function pageOf(items, { seqId, pageSize, signal }) {
  const page =
    signal === 'before'
      ? items.filter((item) => seqId === 0 || item.seqId < seqId).reverse()
      : items.filter((item) => item.seqId > seqId);
  return page.slice(0, pageSize);
}

function topicItem({ replies, ...post }) {
  const updateTime = replies.at(-1)?.createTime ?? 0;
  return { ...post, msgCount: replies.length + 1, lastMsgTime: updateTime, updateTime };
}

module.exports = (context) => {
  const gateway = context.use('gateway');
  const events = context.use('events');
  const router = context.use('router');
  const threads = new Map(); // By gateway and topic id: its readers, and the author of each reply.
  const accounts = new Map(); // By address: its copy of each topic, by id.
  const options = { hold: false };

  function topicsOf(address) {
    if (!accounts.has(address)) accounts.set(address, new Map());
    return accounts.get(address);
  }

  // `handler` gets the body or query, the topic's thread at this gateway, and the request.
  function on(command, handler) {
    gateway.on(SPACE, command, (request) => {
      const params = request.json.body ?? request.json.query;
      return handler(params, threads.get(`${request.gateway} ${params.topicId}`), request);
    });
  }

  // Likewise, but with the sender's own copy of the topic.
  function onOwnTopic(command, handler) {
    on(command, (params, _, request) => {
      const topic = topicsOf(request.sender).get(params.topicId);
      return topic ? handler(params, topic, request) : gateway.fail(404, 'no such topic');
    });
  }

  function copiesServedBy({ gateway: at }, { sender, receivers = [], cc = [] }) {
    return [sender, ...receivers, ...cc].filter(({ quarid }) => router.gatewayOf(quarid) === at);
  }

  function publish(address, { sender, connection }, event) {
    const except = address === sender ? connection : undefined;
    const hold = options.hold && event.eventType === REPLIED;
    events.publish(address, { from: sender, ...event }, { except, hold });
  }

  function dropReplies(topic, msgIds) {
    topic.replies = topic.replies.filter(({ msgId }) => !msgIds.includes(msgId));
  }

  on(POST, (body, thread, request) => {
    if (thread) return gateway.fail(DUPLICATE, 'duplicate topic');
    const { topicId, title } = body;
    const addresses = (list = []) => list.map(({ quarid }) => quarid);
    const copies = copiesServedBy(request, body);
    const post = { topicId, title, timestamp: Date.now() };
    Object.assign(post, { receivers: addresses(body.receivers), cc: addresses(body.cc) });
    threads.set(`${request.gateway} ${topicId}`, { readers: addresses(copies), authors: new Map() });

    const numbers = copies.map(({ quarid, message }) => {
      const seqId = topicsOf(quarid).size + 1;
      const state = { seqId, status: 0, archiveStatus: ACTIVE, replies: [] };
      topicsOf(quarid).set(topicId, { ...post, ...state, quarid: request.sender, message });
      publish(quarid, request, { eventType: POSTED, ...post, topicSeqId: seqId, message });
      return seqId;
    });
    return gateway.ok({ topicSeqId: numbers[0] });
  });

  on(REPLY, (body, thread, request) => {
    const { topicId, msgId } = body;
    if (!thread) return gateway.fail(404, 'no such topic');
    if (thread.authors.has(msgId)) return gateway.fail(DUPLICATE, 'duplicate reply');
    const seqId = thread.authors.set(msgId, request.sender).size;
    const timestamp = Date.now();
    for (const { quarid, message } of copiesServedBy(request, body)) {
      const reply = { topicId, msgId, seqId, message };
      topicsOf(quarid).get(topicId)?.replies.push({ ...reply, createTime: timestamp, status: 0 });
      publish(quarid, request, { eventType: REPLIED, ...reply, timestamp });
    }
    return gateway.ok({ seqId });
  });

  on(REVOKE_REPLY, ({ topicId, msgId }, thread, request) => {
    if (thread?.authors.get(msgId) !== request.sender) return gateway.fail(403, 'not the author');
    for (const address of thread.readers) {
      dropReplies(topicsOf(address).get(topicId), [msgId]);
      publish(address, request, { eventType: REPLY_REVOKED, topicId, msgId });
    }
  });

  onOwnTopic(DELETE_REPLY, ({ topicId, msgIds }, topic, request) => {
    dropReplies(topic, msgIds);
    for (const msgId of msgIds) {
      publish(request.sender, request, { eventType: REPLY_DELETED, topicId, msgId });
    }
  });

  onOwnTopic(DELETE, ({ topicId }, topic, request) => {
    topic.archiveStatus = REMOVED;
    publish(request.sender, request, { eventType: DELETED, topicId });
  });

  onOwnTopic(ARCHIVE, ({ archiveStatus }, topic) => void (topic.archiveStatus = archiveStatus));
  onOwnTopic(LIST_REPLIES, (query, { replies }) => gateway.ok(pageOf(replies, query)));
  onOwnTopic(QUERY_REPLIES, ({ msgIds }, { replies }) =>
    gateway.ok(replies.filter(({ msgId }) => msgIds.split(',').includes(msgId))),
  );

  on(LIST, (query, _, { sender }) => {
    const isWanted = ({ archiveStatus }) => [ANY, archiveStatus].includes(query.archiveStatus);
    const topics = [...topicsOf(sender).values()].filter(isWanted);
    return gateway.ok(pageOf(topics, query).map(topicItem));
  });

  on(QUERY, ({ topicIds }, _, { sender }) => {
    const topics = topicIds.split(',').flatMap((id) => topicsOf(sender).get(id) ?? []);
    return gateway.ok(topics.map(topicItem));
  });

  context.control('topics.options', (changes) => void Object.assign(options, changes));
  context.control('topics.spoil', ({ address, topicId, msgId }) => {
    const topic = topicsOf(address).get(topicId);
    const copy = msgId ? topic.replies.find((reply) => reply.msgId === msgId) : topic;
    copy.message = 'not-an-envelope';
  });
};
