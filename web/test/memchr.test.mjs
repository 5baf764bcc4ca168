// The page's memchr agrees with a plain search (web/test/memchr_test.cpp,
// built with the page's programs, run under node).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { test } from 'node:test';
import * as S from './support.mjs';

test('memchr of the WebAssembly build', () => {
  const r = spawnSync(process.execPath, [path.join(S.webBuild, 'web', 'memchr_test.js')], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stdout + r.stderr);
});
