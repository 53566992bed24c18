'use strict';

const { parseJson } = require('./json');

const MAX_TEXT_BYTES = 1 << 20;

function parseMultipart(body, boundary) {
  const delimiter = `\r\n--${boundary}`;
  const form = {};
  let file;
  let start = body.indexOf(`--${boundary}`) + delimiter.length;
  for (let end; (end = body.indexOf(delimiter, start)) >= 0; start = end + delimiter.length + 2) {
    const headEnd = body.indexOf('\r\n\r\n', start);
    const head = body.toString('utf8', start, headEnd);
    const data = body.subarray(headEnd + 4, end);
    const field = /\bname="([^"]*)"/.exec(head)[1];
    const name = /\bfilename="([^"]*)"/.exec(head)?.[1];
    if (name === undefined) form[field] = data.toString();
    else file = { field, name, type: /content-type: *(.*)/i.exec(head)?.[1], data };
  }
  return { form, file };
}

function parseBody(body, contentType = '') {
  const boundary = /^multipart\/form-data.*boundary=(\S+)/.exec(contentType)?.[1];
  if (boundary) return parseMultipart(body, boundary);
  const text = body.toString('utf8', 0, MAX_TEXT_BYTES);
  const isForm = contentType.startsWith('application/x-www-form-urlencoded');
  const form = isForm ? Object.fromEntries(new URLSearchParams(text)) : {};
  return { text, json: parseJson(text), form };
}

/** Reads a request to its end; README.md lists the members of the result. */
async function readRequest(incoming) {
  const blocks = [];
  for await (const block of incoming) blocks.push(block);
  const { method, url, headers, rawHeaders } = incoming;
  const [, path, search] = /^([^?]*)\??(.*)$/.exec(url);
  return {
    method,
    url,
    path,
    query: Object.fromEntries(new URLSearchParams(search)),
    headers,
    headerLines: rawHeaders.flatMap((text, i) => (i % 2 ? [] : `${text}:${rawHeaders[i + 1]}`)),
    ...parseBody(Buffer.concat(blocks), headers['content-type']),
  };
}

/** The request as the journal keeps it: with the size of an uploaded file, not its bytes. */
function summarize({ file, ...request }) {
  if (!file) return request;
  const { data, ...description } = file;
  return { ...request, formOrder: Object.keys(request.form), file: { ...description, size: data.length } };
}

module.exports = { readRequest, summarize };
