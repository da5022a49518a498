// The same game everywhere: sessions recorded by the native game replay under node, in the
// WebAssembly build, to the very same state hash.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { root } from './browser.mjs';

const native = join(root, 'build/release/apps/navalbattle');
const wasm = join(root, 'build/web/apps/navalbattle.js');

function stateHash(command, args) {
  const run = spawnSync(command, args, { encoding: 'utf8', timeout: 240000 });
  assert.equal(run.status, 0, `${command} ${args.join(' ')} failed:\n${run.stdout}${run.stderr}`);
  const hash = /^state hash ([0-9a-f]{16})$/m.exec(run.stdout);
  assert.ok(hash, `no state hash in:\n${run.stdout}`);
  return hash[1];
}

// Level 1 as the built-in player wins it, and level 3 at a different pace and seed: ships of
// every kind, every gun size, rocking, tweens and the aim of every gun.
const sessions = [
  { level: 1, pace: 3, seed: 1 },
  { level: 3, pace: 2, seed: 7 },
];

for (const { level, pace, seed } of sessions) {
  test(`level ${level} recorded natively replays under node to the same state hash`, () => {
    const dir = mkdtempSync(join(tmpdir(), 'navalbattle-replay-'));
    try {
      const recording = join(dir, 'session.txt');
      const recorded = stateHash(native, [
        '--headless', `--autoplay=${pace}`, '--seed', String(seed), '--level', String(level),
        '--exit-on-level-end', '--record', recording, '--state-hash', '--data-dir', dir,
        '--log', join(dir, 'native.log'),
      ]);
      // Node's own fetch would make emscripten's loader take node for a browser.
      const replayed = stateHash(process.execPath, [
        '--no-experimental-fetch', wasm, '--replay', recording, '--state-hash',
        '--log', join(dir, 'wasm.log'),
      ]);
      assert.equal(replayed, recorded);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
}
