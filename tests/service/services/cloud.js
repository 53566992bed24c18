'use strict';
// What the service keeps for an address: the content store, with its cards and private settings,
// the figures of its storage space, and its push ids.
//
//   cloud.get {address, key}           The stored text, or null.
//   cloud.put {address, key, content}

const CONTENT_SPACE = 9;
const [PUT, GET, DELETE] = [1, 2, 3];
const STORAGE_FIGURES = [8, 5];
const PUSH_SPACE = 10;
const [BIND, UNBIND] = [1, 2];
const QUOTA_BYTES = 2 ** 30;

module.exports = (context) => {
  const gateway = context.use('gateway');
  const contents = new Map();
  const pushIds = new Set();
  const nameOf = (address, key) => `${address} ${key}`;

  gateway.on(CONTENT_SPACE, PUT, ({ sender, json: { body } }) => {
    contents.set(nameOf(sender, body.userKey), body.content);
  });
  gateway.on(CONTENT_SPACE, GET, ({ sender, json: { query } }) => {
    const content = contents.get(nameOf(sender, query.userKey));
    return content === undefined ? gateway.fail(404, 'no such content') : gateway.ok({ content });
  });
  gateway.on(CONTENT_SPACE, DELETE, ({ sender, json: { body } }) => {
    contents.delete(nameOf(sender, body.userKey));
  });

  gateway.on(...STORAGE_FIGURES, ({ json: { query } }) =>
    gateway.ok({ ...query, total: QUOTA_BYTES }),
  );

  gateway.on(PUSH_SPACE, BIND, ({ sender, json: { body } }) => {
    pushIds.add(nameOf(sender, body.pushId));
  });
  gateway.on(PUSH_SPACE, UNBIND, ({ sender, json: { body } }) =>
    pushIds.delete(nameOf(sender, body.pushId)) ? gateway.ok() : gateway.fail(404, 'not bound'),
  );

  context.control('cloud.get', ({ address, key }) => contents.get(nameOf(address, key)) ?? null);
  context.control('cloud.put', ({ address, key, content }) => {
    contents.set(nameOf(address, key), content);
  });
};
