'use strict';
// The HTTP routes over TLS, started on request with a throwaway certificate authority.

const https = require('node:https');
const { issueCertificate } = require('../core/certificate');

module.exports = (context) => {
  const { serve } = context.use('http');
  let started;

  async function start() {
    const { key, cert, caFile } = issueCertificate();
    const url = await context.listen('https', https.createServer({ key, cert }, serve), 'https://');
    return { url, caFile };
  }

  context.control('https.start', () => (started ??= start()));
};
