'use strict';
// The mail gateway. It delivers nothing: `gateway.frames` shows what it was given.

const [MAIL_SPACE, SEND_MAIL] = [12, 1];

module.exports = (context) => {
  const gateway = context.use('gateway');
  gateway.on(MAIL_SPACE, SEND_MAIL, ({ json, receiver }) =>
    json?.to === receiver ? gateway.ok() : gateway.fail(400, 'unreadable mail'),
  );
};
