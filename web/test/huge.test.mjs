// Runs whose outputs are large: a third of a million error rows (where the
// page once ran out of stack), the table opened far down, sorted and
// filtered, every download against the native program's; -v; a cancel
// while the outputs stream out, then a new run; the storage cleared by a
// new run and by a page that closes; storage the browser refuses.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import * as S from './support.mjs';

let page;
let browser;
let cdp;
let downloads;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'varn-huge-'));
const LINES = 12000;
const ERRORS_PER_LINE = 28;   // a contract line of "Z" fields breaks 28 rules (-x -e0)

// Contract lines of "Z" fields, each with a STAFFID of its own (in no
// order), the record type code and institution left sound.
const staffOf = (i) => 'S' + String((i * 7919) % 100003).padStart(6, '0');
const dataFile = path.join(scratch, 'damaged.csv');
fs.writeFileSync(dataFile, Array.from({ length: LINES }, (_, i) =>
  ['71040', '0012', 'Z', staffOf(i + 1), ...new Array(28).fill('Z')].join(',') + '\r\n').join(''));

S.openPageForTests(async (opened) => {
  ({ page, browser } = opened);
  cdp = opened.cdp;
  downloads = await S.downloadsOf(browser);
});

after(() => {
  downloads?.remove();
  fs.rmSync(scratch, { recursive: true, force: true });
});

let native;
before(() => {
  const dir = S.nativeFolder('71040', 'damaged.csv', fs.readFileSync(dataFile));
  native = { dir, run: S.runNative('71040', dir, ['damaged.csv', '-x', '-e0']) };
});
after(() => fs.rmSync(native.dir, { recursive: true, force: true }));

// The error lines of the native error file: [line, rule, STAFFID].
function nativeErrorLines() {
  return native.run.files['71040.err'].toString('latin1').split('\r\n')
    .filter((l) => /^\d{8} /.test(l))
    .map((l) => [Number(l.slice(0, 8)), Number(l.slice(39, 45)), l.slice(9, 25).trimEnd()]);
}

async function setSwitches({ limit, verbose }) {
  await page.evaluate(() => { document.getElementById('more').open = true; });
  await page.$eval('#errorlimit', (e) => { e.value = ''; });
  await page.type('#errorlimit', String(limit));
  if (await page.$eval('#verbose', (e) => e.checked) !== verbose) await page.click('#verbose');
}

test('a third of a million error rows: the outcome, the table far down, sorted and filtered, and every download', async () => {
  const expected = nativeErrorLines();
  assert.equal(expected.length, LINES * ERRORS_PER_LINE);
  await S.pickFile(page, dataFile);
  await setSwitches({ limit: 0, verbose: false });
  assert.equal(await page.$eval('#cmdline', (e) => e.textContent), '71040 damaged.csv -x -e0');
  assert.equal((await S.validateInPage(page)).ended, 'done');
  const t = await S.shownTotals(page);
  assert.equal(t.outcome, (LINES * ERRORS_PER_LINE).toLocaleString('en') + ' errors on ' + LINES.toLocaleString('en') +
    ' lines: the file would be rejected');
  await S.tableCount(page, expected.length);

  // Any row at once: the row as the error file has it.
  const far = 250000;
  await page.$eval('#gotorow', (e) => { e.value = ''; });
  await page.type('#gotorow', String(far));
  await page.keyboard.press('Enter');
  await page.waitForFunction((p) => document.querySelector('#ebody .erow.selected')?.dataset.position === String(p) &&
    !document.querySelector('#ebody .erow.pending'), {}, far - 1);
  const row = (await S.shownRows(page)).find((r) => r.position === far - 1);
  assert.deepEqual([Number(row.line), Number(row.rule), row.staffid], expected[far - 1]);
  await page.waitForFunction((line) => document.getElementById('lineview-title').textContent.startsWith('Line ' + line + ','),
    {}, expected[far - 1][0].toLocaleString('en'));
  await page.screenshot({ path: path.join(S.shotsDir, 'results-huge-1280x800.png') });

  // Sorted by STAFFID: the rows of the line with the least STAFFID first,
  // in their order; descending, the greatest.
  const byStaff = [...new Set(expected.map((e) => e[2]))].sort();
  for (const [dir, staff] of [['ascending', byStaff[0]], ['descending', byStaff[byStaff.length - 1]]]) {
    await page.click('#ehead [data-key=staffid]');
    await page.waitForFunction((dir) => document.querySelector('#ehead [data-key=staffid]').parentElement.getAttribute('aria-sort') === dir,
      { timeout: 60000 }, dir);
    await S.tableCount(page, expected.length);
    const first = (await S.shownRows(page)).slice(0, ERRORS_PER_LINE);
    assert.ok(first.length >= 10, 'rows in sight: ' + first.length);
    const want = expected.filter((e) => e[2] === staff).slice(0, first.length);
    assert.deepEqual(first.map((r) => [Number(r.line), Number(r.rule), r.staffid]), want, dir);
  }
  // Filtered by a rule: as many rows as the error file has lines of it.
  await page.click('#ehead [data-key=line]');
  await page.select('#f-rule', '29027');
  await S.tableCount(page, expected.filter((e) => e[1] === 29027).length, expected.length);
  assert.equal(await page.$eval('#dl-filtered-csv', (b) => b.textContent), 'The 12,000 rows the filters keep as CSV');
  const kept = fs.readFileSync(await downloads.via(() => page.click('#dl-filtered-csv'), 'damaged-filtered-errors.csv'), 'utf8');
  assert.equal(kept.split('\r\n').length - 2, LINES);
  await page.select('#f-rule', '');
  await S.tableCount(page, expected.length);

  // The files, byte for byte; the table, one line a row.
  await page.click('#rtab-files');
  for (const name of ['71040.err']) {
    const saved = await downloads.via(() => page.click('#files [data-file="' + name + '"]'), name);
    assert.ok(S.sameFile(saved, path.join(native.dir, name)), name);
    fs.rmSync(saved);
  }
  const inf = fs.readFileSync(await downloads.via(() => page.click('#files [data-file="71040.INF"]'), '71040.INF'));
  assert.equal(S.withoutClock(inf), S.withoutClock(native.run.files['71040.INF']));
  await page.click('#rtab-errors');
  const csv = await downloads.via(() => page.click('#dl-all-csv'), 'damaged-errors.csv');
  const text = fs.readFileSync(csv, 'utf8');
  assert.equal(text.split('\r\n').length - 2, expected.length);
  fs.rmSync(csv);
});

test('-v: every field of every line in the error file, as the native program writes it', async () => {
  // (A fresh load: the browser lets a page start only so many downloads.)
  await page.goto(page.url(), { waitUntil: 'load' });
  await page.waitForFunction(() => window.varnPage !== undefined);
  await S.pickFile(page, dataFile);
  await setSwitches({ limit: 0, verbose: true });
  assert.equal(await page.$eval('#cmdline', (e) => e.textContent), '71040 damaged.csv -x -e0 -v');
  assert.equal((await S.validateInPage(page)).ended, 'done');
  const dir = S.nativeFolder('71040', 'damaged.csv', fs.readFileSync(dataFile));
  try {
    S.runNative('71040', dir, ['damaged.csv', '-x', '-e0', '-v']);
    await page.click('#rtab-files');
    const saved = await downloads.via(() => page.click('#files [data-file="71040.err"]'), '71040.err');
    assert.ok(S.sameFile(saved, path.join(dir, '71040.err')));
    fs.rmSync(saved);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
    await page.click('#rtab-errors');
    await setSwitches({ limit: 1000, verbose: false });
  }
});

// The page's folders of the browser's storage: {session: [runs]}.
async function storedRuns(p = page) {
  return p.evaluate(async () => {
    const root = await (await navigator.storage.getDirectory()).getDirectoryHandle('varn-page', { create: true });
    const out = {};
    for await (const [name, handle] of root.entries()) {
      out[name] = [];
      for await (const run of handle.keys()) out[name].push(run);
    }
    return out;
  });
}

test('a cancel while the outputs stream out, then a new run at once; the storage cleared by new runs and by a page that closes', async () => {
  // About 150 MB of clean lines, -v: a line of the error file for every
  // field, written as the run goes.
  const line = fs.readFileSync(path.join(S.nativeBuild, 'data', 'samples', 'contract_sample.csv'), 'latin1').split('\n')[0] + '\n';
  await page.evaluate((line) => {
    window.varnPage.takeDataFile(new File(new Array(120).fill(line.repeat(10000)), 'large.csv'));
  }, line);
  await page.waitForFunction(() => document.getElementById('fileinfo').textContent.startsWith('large.csv,'));
  await setSwitches({ limit: 1000, verbose: true });
  await page.click('#run');
  const run = Number(/^Run (\d+)/.exec(await page.$eval('#progresstext', (e) => e.textContent))[1]);
  await page.waitForFunction((run) => {
    const p = document.getElementById('progress');
    return document.getElementById('progresstext').textContent.startsWith('Run ' + run + ': ') &&
      p.hasAttribute('value') && p.value > p.max / 10 && p.value < p.max / 2;
  }, { polling: 20, timeout: 60000 }, run);
  await page.click('#cancel');
  assert.equal(await S.runEnded(page, run), 'cancelled');
  assert.equal(await page.$eval('#results', (r) => r.hidden), true);
  await setSwitches({ limit: 1000, verbose: false });
  await S.pickFile(page, dataFile);
  const next = await S.validateInPage(page);
  assert.deepEqual(next, { run: run + 1, ended: 'done' });
  // The error limit stops the run after the line on which the count reaches it.
  assert.equal((await S.shownTotals(page)).Errors, (Math.ceil(1000 / ERRORS_PER_LINE) * ERRORS_PER_LINE).toLocaleString('en'));
  // This page keeps only its last run's files (the cancelled run's go as
  // soon as its worker has let them go).
  const mine = await page.evaluate(() => window.varnPage.runner.storage.sessionName);
  for (let i = 0; ; i++) {
    const stored = await storedRuns();
    if (Object.keys(stored).length === 1 && stored[mine] && stored[mine].length === 1) break;
    assert.ok(i < 50, 'the storage holds ' + JSON.stringify(stored));
    await new Promise((r) => setTimeout(r, 200));
  }

  // A page that closes leaves nothing for long: the next page clears it.
  const other = await browser.newPage();
  await other.goto(page.url(), { waitUntil: 'load' });
  await other.waitForFunction(() => window.varnPage !== undefined);
  await page.close();
  page = other;
  await page.evaluate(() => window.varnPage.runner.storage.open());
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => window.varnPage !== undefined);
  const name = await page.evaluate(async () => { await window.varnPage.runner.storage.open(); return window.varnPage.runner.storage.sessionName; });
  await page.waitForFunction(async (name) => {
    const root = await (await navigator.storage.getDirectory()).getDirectoryHandle('varn-page');
    const names = [];
    for await (const n of root.keys()) names.push(n);
    return names.length === 1 && names[0] === name;
  }, { polling: 200, timeout: 20000 }, name);
  cdp = await page.createCDPSession();
});

test('storage the browser refuses gets a clear message, and the next run works once it is there again', async () => {
  const origin = new URL(page.url()).origin;
  await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 64 << 10 });
  try {
    await S.pickFile(page, dataFile);
    await setSwitches({ limit: 0, verbose: false });
    const { run, ended } = await S.validateInPage(page);
    assert.equal(ended, 'failed');
    assert.match(await page.$eval('#runmessage', (e) => e.textContent), /^The browser refused .* storage/);
    assert.equal(await page.$eval('#progresstext', (e) => e.textContent), 'Run ' + run + ': failed');
    assert.equal(await page.$eval('#results', (r) => r.hidden), true);
  } finally {
    await cdp.send('Storage.overrideQuotaForOrigin', { origin });
  }
  assert.equal((await S.validateInPage(page)).ended, 'done');
  assert.equal((await S.shownTotals(page)).Errors, (LINES * ERRORS_PER_LINE).toLocaleString('en'));
});
