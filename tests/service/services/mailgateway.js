'use strict';
// The mail gateway. It delivers nothing: `gateway.frames` shows what it was given.

const [MAIL_SPACE, SEND_MAIL] = [12, 1];

module.exports = (context) => {
  const gateway = context.use('gateway');
  // A mail that is not JSON gets an answer of its own.
  const send = ({ json, receiver }) =>
    json?.to === receiver ? gateway.ok() : gateway.fail(400, 'unreadable mail');
  gateway.on(MAIL_SPACE, SEND_MAIL, send, { body: 'any' });
};
