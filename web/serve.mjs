// Serves the browser build's page (build/web/web/site) over HTTP, compressed, for a browser on
// this machine or, with --web-address, for a phone on the same network.
//
//   node web/serve.mjs SITE [--web-address ADDR] [--port N]
//
// ADDR defaults to 127.0.0.1 (this machine only); N to 8080 (0: any free port). Only the files
// of SITE are served, read-only; gzip when the browser takes it (what a phone downloads).

import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.png': 'image/png',
};

/// Starts serving `site` on host:port; resolves to { server, url } once it listens.
export function startServer({ site, host = '127.0.0.1', port = 8080 }) {
  const root = resolve(site);
  const compressed = new Map(); // path -> { mtimeMs, body }
  const server = createServer(async (request, response) => {
    try {
      if (request.method !== 'GET' && request.method !== 'HEAD') {
        response.writeHead(405, { Allow: 'GET, HEAD' }).end();
        return;
      }
      let path = decodeURIComponent(new URL(request.url, 'http://page').pathname);
      if (path.endsWith('/')) path += 'index.html';
      const file = resolve(join(root, path));
      if (!file.startsWith(root + sep)) {
        response.writeHead(404).end();
        return;
      }
      const info = await stat(file).catch(() => null);
      if (!info || !info.isFile()) {
        response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      const headers = {
        'Content-Type': kTypes[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache', // a rebuilt page is seen at the next reload
      };
      let body;
      if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
        let entry = compressed.get(file);
        if (!entry || entry.mtimeMs !== info.mtimeMs) {
          entry = { mtimeMs: info.mtimeMs, body: gzipSync(await readFile(file), { level: 9 }) };
          compressed.set(file, entry);
        }
        body = entry.body;
        headers['Content-Encoding'] = 'gzip';
      } else {
        body = await readFile(file);
      }
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch (error) {
      if (!response.headersSent) response.writeHead(500, { 'Content-Type': 'text/plain' });
      response.end(String(error) + '\n');
    }
  });
  return new Promise((done, failed) => {
    server.once('error', failed);
    server.listen(port, host, () => {
      const { port: bound } = server.address();
      const shown = host.includes(':') ? `[${host}]` : host;
      done({ server, url: `http://${shown}:${bound}/` });
    });
  });
}

async function main(argv) {
  const usage = 'usage: node web/serve.mjs SITE [--web-address ADDR] [--port N]';
  let site = null;
  let host = '127.0.0.1';
  let port = 8080;
  for (let i = 0; i < argv.length; ++i) {
    const [name, inline] = argv[i].split(/=(.*)/s, 2);
    const value = () => (inline !== undefined ? inline : argv[++i]);
    if (name === '--web-address') host = value();
    else if (name === '--port') port = Number(value());
    else if (name === '--help') { console.log(usage); return 0; }
    else if (!name.startsWith('--') && site === null) site = name;
    else { console.error(`serve: unknown argument "${argv[i]}"\n${usage}`); return 2; }
  }
  if (!site || !host || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(usage);
    return 2;
  }
  const index = await stat(join(site, 'index.html')).catch(() => null);
  if (!index) {
    console.error(`serve: ${site} has no index.html; build the page first (./play --web)`);
    return 1;
  }
  try {
    const { url } = await startServer({ site, host, port });
    console.log(`Naval Battle is served at ${url} (Ctrl+C stops it)`);
    if (host === '127.0.0.1' || host === 'localhost')
      console.log('For a phone on the same network: ./play --web --web-address <this machine\'s address>');
  } catch (error) {
    console.error(`serve: cannot listen on ${host}:${port}: ${error.message}`);
    return 1;
  }
  return null; // keeps serving
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const code = await main(process.argv.slice(2));
  if (code !== null) process.exit(code);
}
