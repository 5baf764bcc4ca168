// Bad input gets the programs' own answer in the page, a new run can start
// at once, and Cancel stops a run in the middle of a large file.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import * as S from './support.mjs';

let page;
let requests;
const samples = path.join(S.nativeBuild, 'data', 'samples');
const sample = () => fs.readFileSync(path.join(samples, 'contract_sample.csv'));

S.openPageForTests((opened) => ({ page, requests } = opened));

// An error text store whose count promises more texts than it holds.
function shortStore() {
  const b = Buffer.alloc(12);
  b.writeUInt32BE(500, 0);
  b.writeUInt32BE(29024, 4);
  return b;
}

const CASES = [
  { what: 'an empty file', data: Buffer.alloc(0), args: ['-x'] },
  { what: 'binary garbage', data: Buffer.from([0x00, 0x9f, 0x1b, 0x37, 0xff, 0x0a, 0x80, 0x0d, 0x0a]), args: [] },
  { what: 'binary garbage with -y', data: Buffer.from('\x01\x02PK\x03\x04\xff\xfe\n\n\x7f\x80,\n', 'latin1'), args: ['-y', '-x'] },
  { what: 'a missing postcode list', data: sample(), args: [], leaveOut: ['postcode.csv'] },
  { what: 'a missing valid-entries file in database mode', data: sample(), args: ['-f3', '-odb.txt'], leaveOut: ['71040va.csv'] },
  { what: 'a missing error text store', data: sample(), args: ['-x'], leaveOut: ['71040.bin'] },
  { what: 'a damaged error text store', data: sample(), args: ['-x'], own: { '71040.bin': shortStore() } },
  { what: 'an empty error text store', data: sample(), args: ['-x'], own: { '71040.bin': Buffer.alloc(0) } },
  { what: 'a broken valid-entries file', data: sample(), args: [], own: { '71040va.csv': Buffer.from('\x00\x00,,,"\n"GENDER\n', 'latin1') } },
  { what: 'an unknown switch', data: sample(), args: ['-k'] },
  { what: 'a field number out of range', data: sample(), args: ['-i33'] },
  { what: 'no data file', data: null, args: [] },
];

test('bad input gets the native program\'s answer, and a good run follows at once', async () => {
  for (const c of CASES) {
    const name = 'data.csv';
    const args = c.data === null ? c.args : [name, ...c.args];
    const dir = S.nativeFolder('71040', c.data === null ? null : name, c.data, { own: c.own, leaveOut: c.leaveOut });
    const native = S.runNative('71040', dir, args);
    fs.rmSync(dir, { recursive: true });
    const inPage = await S.runInPage(page, {
      record: '71040', args, dataName: c.data === null ? null : name, dataBytes: c.data, own: c.own, leaveOut: c.leaveOut,
    });
    S.assertSameRun(native, inPage, c.what);
    const good = await S.runInPage(page, { record: '71040', args: ['good.csv'], dataName: 'good.csv', dataBytes: sample() });
    assert.equal(good.status, 0, 'a run after ' + c.what);
    assert.ok(good.files['71040.err'].length > 0);
  }
});

test('the page shows a missing lookup file\'s message and exit status', async () => {
  await S.pickFile(page, path.join(samples, 'contract_sample.csv'));
  await page.evaluate(() => { document.getElementById('more').open = true; });
  await page.click('#leave-subjcode');
  assert.equal((await S.validateInPage(page)).ended, 'done');
  const t = await S.shownTotals(page);
  assert.equal(t.outcome, 'The run did not start: Can\'t open: subjcode.csv (internal error #4, IERR_FINPUT)');
  assert.equal(t['Exit status'], '-1 (the run did not start)');
  assert.match(await page.$eval('#console', (e) => e.textContent), /Can't open: subjcode\.csv\n71040- Internal Error: #4\n/);
  await page.click('#leave-subjcode');
});

test('Cancel stops a run in the middle of a large file, and the next run starts at once', async () => {
  // About 200 MB of contract lines, made in the page (nothing leaves it).
  const line = sample().toString('latin1').split('\n')[0] + '\n';
  await page.evaluate((line) => {
    const chunk = line.repeat(10000);
    window.varnPage.takeDataFile(new File(new Array(160).fill(chunk), 'large.csv'));
  }, line);
  await page.waitForFunction(() => document.getElementById('fileinfo').textContent.startsWith('large.csv,'));
  await page.click('#run');
  const run = Number(/^Run (\d+)/.exec(await page.$eval('#progresstext', (e) => e.textContent))[1]);
  await page.waitForFunction((run) => {
    const p = document.getElementById('progress');
    return document.getElementById('progresstext').textContent.startsWith('Run ' + run + ': ') &&
      p.hasAttribute('value') && p.value > 0 && p.value < p.max / 2;
  }, { polling: 20, timeout: 60000 }, run);
  assert.match(await page.$eval('#progresstext', (e) => e.textContent), /^Run \d+: \d+% read \([\d,]+ of [\d,]+ bytes\)/);
  assert.equal(await page.$eval('#cancel', (b) => b.disabled), false);
  await page.click('#cancel');
  assert.equal(await S.runEnded(page, run), 'cancelled');
  assert.equal(await page.$eval('#results', (r) => r.hidden), true);

  await page.click('[data-sample="contract_sample.csv"]');
  await page.waitForFunction(() => document.getElementById('fileinfo').textContent.startsWith('contract_sample.csv,'));
  const next = await S.validateInPage(page);
  assert.equal(next.run, run + 1);
  assert.equal(next.ended, 'done');
  assert.equal((await S.shownTotals(page)).Errors, '10');
  assert.deepEqual(S.foreignRequests(requests), []);
});
