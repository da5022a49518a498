// The page's server: the site's files and nothing else, compressed when the browser takes it.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';

import { startServer } from '../serve.mjs';

let dir;
let served;
before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'navalbattle-serve-'));
  mkdirSync(join(dir, 'site'));
  writeFileSync(join(dir, 'site/index.html'), '<p>game</p>');
  writeFileSync(join(dir, 'site/index.wasm'), Buffer.alloc(4096, 7));
  writeFileSync(join(dir, 'secret.txt'), 'outside the site');
  served = await startServer({ site: join(dir, 'site'), port: 0 });
});
after(() => {
  served?.server.close();
  rmSync(dir, { recursive: true, force: true });
});

// A raw request, so paths reach the server exactly as written ("..", "%2e%2e").
function get(path, { method = 'GET', headers = {} } = {}) {
  const { port } = served.server.address();
  return new Promise((done, failed) => {
    const r = request({ host: '127.0.0.1', port, path, method, headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => done({ status: response.statusCode, headers: response.headers,
                                      body: Buffer.concat(chunks) }));
    });
    r.on('error', failed);
    r.end();
  });
}

test('the site is served with its types, and gzip to a browser that takes it', async () => {
  const page = await get('/');
  assert.equal(page.status, 200);
  assert.equal(page.headers['content-type'], 'text/html; charset=utf-8');
  assert.equal(page.body.toString(), '<p>game</p>');
  const wasm = await get('/index.wasm', { headers: { 'Accept-Encoding': 'gzip, br' } });
  assert.equal(wasm.headers['content-type'], 'application/wasm'); // streamed compilation needs it
  assert.equal(wasm.headers['content-encoding'], 'gzip');
  assert.ok(wasm.body.length < 4096);
  assert.deepEqual(gunzipSync(wasm.body), Buffer.alloc(4096, 7));
});

test('nothing outside the site is served, and nothing is written', async () => {
  for (const path of ['/../secret.txt', '/%2e%2e/secret.txt', '/..%2fsecret.txt', '/missing.js']) {
    const response = await get(path);
    assert.equal(response.status, 404, path);
    assert.ok(!response.body.toString().includes('outside the site'), path);
  }
  assert.equal((await get('/index.html', { method: 'PUT' })).status, 405);
});
