// A data file past 2 GB: a 3 GB file (made here, removed after) is read
// whole, as the native program reads it, and the line view reads lines
// that start past 2^31 bytes from where they start.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import * as S from './support.mjs';

let page;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'varn-3gb-'));
S.openPageForTests((opened) => ({ page } = opened));
after(() => fs.rmSync(scratch, { recursive: true, force: true }));

const SIZE = 3 * 2 ** 30;

test('a 3 GB data file: the native answers, and lines past 2^31 bytes right in the line view', { timeout: 15 * 60000 }, async () => {
  // Clean contract lines, with the sample's STAFFID-check-digit line (rule
  // 29024) at three places past 2^31 bytes: the last of them the file's
  // last line.
  const lines = fs.readFileSync(path.join(S.nativeBuild, 'data', 'samples', 'contract_sample.csv'), 'latin1').split('\n');
  const clean = Buffer.from(lines[0] + '\n', 'latin1');
  const broken = Buffer.from(lines[2] + '\n', 'latin1');
  const count = Math.floor(SIZE / clean.length);
  const brokenAt = [Math.floor(count * 0.72), Math.floor(count * 0.9), count];  // line numbers, from 1
  const file = path.join(scratch, 'big.csv');
  const fd = fs.openSync(file, 'w');
  const block = Buffer.concat(new Array(100000).fill(clean));
  const offsets = [];
  let at = 0;
  for (let line = 1; line <= count;) {
    const next = brokenAt.find((b) => b >= line);
    const run = Math.min(next - line, 100000);
    if (run > 0) {
      fs.writeSync(fd, block, 0, run * clean.length);
      at += run * clean.length;
      line += run;
    } else {
      offsets.push(at);
      fs.writeSync(fd, broken);
      at += broken.length;
      line++;
    }
  }
  fs.closeSync(fd);
  assert.ok(offsets[0] > 2 ** 31, 'the first broken line starts past 2^31: ' + offsets[0]);

  const dir = fs.mkdtempSync(path.join(scratch, 'native-'));
  for (const name of ['71040va.csv', 'subjcode.csv', 'postcode.csv', '71040.bin', '71040rl.csv']) {
    fs.copyFileSync(path.join(S.nativeBuild, 'data', name), path.join(dir, name));
  }
  fs.symlinkSync(file, path.join(dir, 'big.csv'));
  const native = S.runNative('71040', dir, ['big.csv', '-x']);

  await S.pickFile(page, file);
  assert.equal(await page.$eval('#cmdline', (e) => e.textContent), '71040 big.csv -x');
  assert.equal((await S.validateInPage(page, 10 * 60000)).ended, 'done');
  const t = await S.shownTotals(page);
  assert.deepEqual([t.Lines, t.Errors], [count.toLocaleString('en'), '3']);
  await S.tableCount(page, 3);
  assert.deepEqual((await S.shownRows(page)).map((r) => [r.line, r.rule]),
    brokenAt.map((n) => [String(n), '29024']));
  for (let i = 0; i < 3; i++) {
    await page.click('#ebody .erow[data-position="' + i + '"]');
    await page.waitForFunction((line, offset, text) =>
      document.getElementById('lineview-title').textContent.startsWith('Line ' + line + ',') &&
      document.getElementById('lineoffset').textContent === 'It starts at byte ' + offset + ' of the data file.' &&
      document.getElementById('linetext').textContent.replace(' (the broken field)', '') === text,
    {}, brokenAt[i].toLocaleString('en'), offsets[i].toLocaleString('en'), lines[2].replace(/\r$/, ''));
    assert.equal(await page.$eval('#linetext mark', (m) => m.firstChild.textContent), lines[2].split(',')[3]);
  }
  // The run's files, as the native program's (read from the storage).
  const files = await page.evaluate(async () => {
    const r = window.varnPage.page.current;
    const out = {};
    for (const f of r.files) out[f.name] = await (await (await r.folder.getFileHandle(f.store)).getFile()).text();
    return out;
  });
  assert.deepEqual(Object.keys(files).sort(), Object.keys(native.files).sort());
  assert.equal(files['71040.err'], native.files['71040.err'].toString('latin1'));
  assert.equal(S.withoutClock(Buffer.from(files['71040.INF'], 'latin1')), S.withoutClock(native.files['71040.INF']));
  fs.rmSync(file);
});
