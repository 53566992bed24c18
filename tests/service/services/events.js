'use strict';
// The event log: what happened to an address is pushed to its devices and kept for their pulls.
// Each gateway numbers an address's topic events apart from all its others.
//
//   const events = context.use('events');
//   events.publish(to, { eventType: 2, from, to, msgId });
//   events.publish(from, event, { except: request.connection }); // The sender's other devices.
//
// Options: `except`, a connection that gets no push; `gateway`, whose log keeps the event (by
// default the address's own); `push: false` only keeps it; `hold: true` keeps it and pushes it
// on `events.release`, after what was pushed meanwhile; `header`, further header fields.
//
//   events.publish {address, event | events, ...options}  Answers the last "eventSeqId".
//   events.log     {address, gateway}                     What is kept, topic events last.
//   events.release {address}                              Pushes the held events, in order.
//   events.misnumber {address, eventSeqId}                The next event for the address carries
//                                                         this number, as from a gateway whose
//                                                         numbers jumped; its log goes on as before.

const SYNC_SPACE = 3;
const PULL_COMMANDS = { general: 9, topic: 10 };

const streamOf = ({ eventType }) => (eventType >= 21 && eventType <= 25 ? 'topic' : 'general');

module.exports = (context) => {
  const gateway = context.use('gateway');
  const router = context.use('router');
  const logs = new Map();

  function logsOf(address, at = router.gatewayOf(address)) {
    const key = `${at} ${address}`;
    if (!logs.has(key)) logs.set(key, { general: [], topic: [] });
    return logs.get(key);
  }

  /** Gives the event its "eventSeqId", and answers that. */
  function publish(address, event, options = {}) {
    const { except, push = true, hold, header, gateway: at = router.gatewayOf(address) } = options;
    const log = logsOf(address, at)[streamOf(event)];
    const payload = { ...event, eventSeqId: misnumbered.get(address) ?? log.length + 1 };
    misnumbered.delete(address);
    log.push(payload);
    const packet = { targetAddress: context.endpoints[at], ...header, payload };
    if (hold) held.push({ address, packet, except });
    else if (push) gateway.push(address, packet, except);
    return payload.eventSeqId;
  }
  const held = [];
  const misnumbered = new Map();

  for (const [stream, command] of Object.entries(PULL_COMMANDS)) {
    gateway.on(SYNC_SPACE, command, ({ sender, gateway: at, json: { query } }) => {
      const log = logsOf(sender, at)[stream];
      const events = log.slice(query.eventSeqId, query.eventSeqId + query.pageSize);
      const lastEventSeqId = events.at(-1)?.eventSeqId ?? 0;
      return gateway.ok({ events, lastEventSeqId, maxEventSeqId: log.length });
    });
  }

  context.control('events.publish', ({ address, event, events = [event], ...options }) =>
    events.map((each) => publish(address, each, options)).at(-1),
  );
  context.control('events.release', ({ address }) => {
    const mine = held.filter((each) => each.address === address);
    held.splice(0, held.length, ...held.filter((each) => each.address !== address));
    for (const each of mine) gateway.push(each.address, each.packet, each.except);
    return mine.length;
  });
  context.control('events.misnumber', ({ address, eventSeqId }) =>
    void misnumbered.set(address, eventSeqId),
  );
  context.control('events.log', ({ address, gateway: at }) =>
    Object.values(logsOf(address, at)).flat(),
  );

  return { publish };
};
