// The page as a user drives it: pick a sample, validate, read the results,
// open a line, download every file, look at the Rules view; screenshots of
// the main views at 1280x800 and in a narrow window.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import * as S from './support.mjs';

let page;
let requests;
let errors;
let downloads;
const downloadNames = new Map();  // download guid -> the name the page gave it
const downloadsDone = new Map();  // the name the page gave -> resolve, once asked for
const samples = path.join(S.nativeBuild, 'data', 'samples');

S.openPageForTests(async (opened) => {
  ({ page, requests, errors } = opened);
  downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'varn-downloads-'));
  const session = await opened.browser.target().createCDPSession();
  // Each download is saved under its guid, and said complete by an event:
  // no two downloads of one name meet, and no file is read half written.
  await session.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true });
  session.on('Browser.downloadWillBegin', (e) => downloadNames.set(e.guid, e.suggestedFilename));
  session.on('Browser.downloadProgress', (e) => {
    if (e.state !== 'completed') return;
    const done = downloadsDone.get(downloadNames.get(e.guid));
    if (done) done(e.guid);
  });
  fs.mkdirSync(S.shotsDir, { recursive: true });
});

after(() => {
  if (downloads) fs.rmSync(downloads, { recursive: true, force: true });
});

async function pick(file) {
  const input = await page.$('#datafile');
  await input.uploadFile(file);
  await page.waitForFunction((name) => document.getElementById('fileinfo').textContent.startsWith(name),
    {}, path.basename(file));
}

async function validate() {
  await page.evaluate(() => { window.varnPage.state.result = null; });
  await page.click('#run');
  await page.waitForFunction(() => window.varnPage.state.result && !document.getElementById('run').disabled);
}

async function totals() {
  return page.$$eval('#totals dt', (dts) => Object.fromEntries(dts.map((dt) => [dt.textContent, dt.nextElementSibling.textContent])));
}

async function tableRows() {
  return page.evaluate(() => window.varnPage.state.rows.map((r) => [r.line, r.rule, r.name, r.staffid, r.severity]));
}

// Clicks the button and waits until the browser says the file it downloads
// under `name` is complete.
async function downloadVia(selector, name) {
  let timer;
  const guid = new Promise((resolve, reject) => {
    downloadsDone.set(name, resolve);
    timer = setTimeout(() => reject(new Error('no download of ' + name)), 20000);
  });
  try {
    await page.click(selector);
    const file = path.join(downloads, await guid);
    const bytes = fs.readFileSync(file);
    fs.rmSync(file);
    return bytes;
  } finally {
    clearTimeout(timer);
    downloadsDone.delete(name);
  }
}

// Opens the table's row `index` and waits until the line view shows this
// row's own line (its title, its text, and field `field` marked broken),
// never what an earlier row or run left there.  Returns the broken row's
// cells.
async function openLine(index, line, field, how = () => page.click('#ebody .erow[data-index="' + index + '"]')) {
  await how();
  await page.waitForFunction((title, field) =>
    document.getElementById('lineview-title').textContent.startsWith(title) &&
    document.getElementById('linetext').textContent !== '' &&
    document.querySelector('#linefields tbody tr.broken')?.cells[0].textContent === field,
  {}, 'Line ' + line + ', field ' + field + ' ', String(field));
  return page.$eval('#linefields tbody tr.broken', (tr) => [...tr.cells].map((c) => c.textContent));
}

async function showTab(id) {
  await page.click('#' + id);
  await page.waitForFunction((id) => document.getElementById(id).getAttribute('aria-selected') === 'true', {}, id);
}

async function shot(name) {
  await page.screenshot({ path: path.join(S.shotsDir, name + '.png'), fullPage: false });
}

// A small RFC 4180 reader for the downloaded CSV.
function readCsv(text) {
  const rows = [];
  let row = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') { field += '"'; i++; } else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') { row.push(field); field = ''; }
    else if (c === '\r' && text[i + 1] === '\n') { row.push(field); rows.push(row); row = []; field = ''; i++; }
    else field += c;
  }
  return rows;
}

// The errors of the contract sample: one per (line, rule), worked out from
// what each sample line was made to break.
const CONTRACT_SAMPLE_ERRORS = [
  [3, 29024, 'STAFFID', '0210120001259'], [6, 29018, 'RECID', '0610120001566'],
  [9, 29035, 'CONFTE', '0410120001872'], [12, 29045, 'PSCAG', '0910120002173'],
  [14, 29049, 'SPOINT', '9610120002313'], [19, 29089, 'ENDCON', '0210120002864'],
  [22, 29072, 'CCENTRE2', '0510120003161'], [24, 29095, 'CCPROP1', '0710120003305'],
  [27, 29412, 'CAMPID', '9010120003617'], [27, 29063, 'ENDCON', '9010120003617'],
];

test('the contract sample: detection, totals, the error table, a line cut into its fields', async () => {
  await pick(path.join(samples, 'contract_sample.csv'));
  assert.equal(await page.$eval('#record', (e) => e.value), '71040');
  assert.equal(await page.$eval('#inputtype', (e) => e.value), 'c');
  assert.equal(await page.$eval('#cmdline', (e) => e.textContent), '71040 contract_sample.csv -x');
  await shot('form-1280x800');
  await validate();
  const t = await totals();
  assert.match(t['Exit status'], /^0: errors found/);
  assert.equal(t.Lines, '30');
  assert.equal(t.Errors, '10');
  assert.equal(t.Warnings, '0');
  const rows = await tableRows();
  assert.deepEqual(rows.map(([line, rule, name, staffid, sev]) => [line, rule, name, staffid, sev]),
    CONTRACT_SAMPLE_ERRORS.map((e) => [...e, 99]));

  // Filters and sorting.
  await page.select('#f-rule', '29063');
  assert.deepEqual((await tableRows()).map((r) => r[0]), [27]);
  await page.select('#f-rule', '');
  await page.select('#f-severity', 'warning');
  assert.equal((await tableRows()).length, 0);
  await page.select('#f-severity', 'error');
  await page.click('#ehead [data-key=rule]');
  assert.deepEqual((await tableRows()).map((r) => r[1]), CONTRACT_SAMPLE_ERRORS.map((e) => e[1]).sort((a, b) => a - b));
  await page.click('#ehead [data-key=rule]');
  assert.equal((await tableRows())[0][1], 29412);
  await page.click('#ehead [data-key=line]');

  // Line 9: CONFTE 000.0 on an open contract.
  const ref = S.servedReference('71040');
  const broken = await openLine(2, 9, 9);
  assert.deepEqual(broken.slice(0, 2), ['9', 'CONFTE (broken field)']);
  assert.equal(broken[3], '000.0');
  assert.equal(broken[4], ref.fields[8].holds);
  const fields = await page.$$eval('#linefields tbody tr', (trs) => trs.map((tr) => tr.cells[3].textContent));
  assert.equal(fields.length, 32);
  assert.deepEqual(fields.slice(0, 5), ['71040', '0012', 'A', '0410120001872', 'C0009']);
  // The keyboard moves through the rows.
  assert.deepEqual((await openLine(3, 12, 14, () => page.keyboard.press('ArrowDown'))).slice(0, 2),
    ['14', 'PSCAG (broken field)']);
  await shot('results-errors-1280x800');

  await showTab('rtab-chart');
  const bars = await page.$$eval('#chart li', (lis) => lis.map((li) => [li.querySelector('.bar-label').textContent,
    li.querySelector('.bar-count').textContent, li.querySelector('.bar-message').textContent]));
  assert.equal(bars.length, 10);
  for (const [label, count, message] of bars) {
    const rule = Number(label.split(' ')[0]);
    assert.equal(count, '1');
    assert.equal(message, ref.rules.find((r) => r.rule === rule).message, label);
  }
  await shot('results-chart-1280x800');
  await showTab('rtab-console');
  assert.match(await page.$eval('#console', (e) => e.textContent), /\n00000000: \.\.X\.\.X\.\.X\.\.X\.X\.\.\.\.X\.\.X\.X\.\.X\.\.\./);
  await showTab('rtab-errors');
});

test('every downloaded file equals the native program\'s, and the table downloads as CSV and JSON', async () => {
  const ref = S.servedReference('71040');
  for (const [name, extra] of [['contract_sample.csv', []], ['contract_sample.csv', ['database']]]) {
    await pick(path.join(samples, name));
    if (extra.includes('database')) {
      await page.evaluate(() => { document.getElementById('more').open = true; });
      await page.click('#database');
      await page.$eval('#batch', (e) => { e.value = ''; });
      await page.type('#batch', '42');
      await page.type('#dboutput', 'contract.db');
    }
    const command = await page.$eval('#cmdline', (e) => e.textContent);
    await validate();
    const args = command.split(' ').slice(1);
    const dir = S.nativeFolder('71040', name, fs.readFileSync(path.join(samples, name)));
    const native = S.runNative('71040', dir, args);
    fs.rmSync(dir, { recursive: true });
    await showTab('rtab-files');
    const names = await page.$$eval('#files [data-file]', (bs) => bs.map((b) => b.dataset.file));
    assert.deepEqual(names.sort(), Object.keys(native.files).sort(), command);
    for (const file of names) {
      const got = await downloadVia('#files [data-file="' + file + '"]', file);
      if (file.endsWith('.INF')) assert.equal(S.withoutClock(got), S.withoutClock(native.files[file]), file);
      else assert.ok(got.equals(native.files[file]), command + ': ' + file);
    }
    if (extra.includes('database')) {
      await shot('results-files-1280x800');
      // Database mode writes warnings too: the table holds them.
      await showTab('rtab-errors');
      await page.select('#f-severity', 'warning');
      assert.deepEqual((await tableRows()).map((r) => [r[0], r[1]]), [[17, 29100]]);
      await page.select('#f-severity', '');
      await page.click('#database');
    }
    await showTab('rtab-errors');
  }

  // CSV and JSON of the table (the database run: ten errors, one warning).
  const csv = readCsv((await downloadVia('#dl-csv', 'contract_sample-errors.csv')).toString('latin1'));
  assert.deepEqual(csv[0], ['line', 'STAFFID', 'field', 'rule', 'severity', 'short_text', 'message', 'data']);
  assert.equal(csv.length, 12);
  const json = JSON.parse((await downloadVia('#dl-json', 'contract_sample-errors.json')).toString('utf8'));
  assert.equal(json.length, 11);
  assert.deepEqual(json.map((o) => Object.values(o).map(String)), csv.slice(1));
  const confte = json.find((o) => o.rule === 29035);
  assert.deepEqual([confte.line, confte.STAFFID, confte.field, confte.severity, confte.data],
    [9, '0410120001872', 'CONFTE', 99, '000.0']);
  assert.equal(json.find((o) => o.rule === 29018).message, ref.rules.find((r) => r.rule === 29018).message);
});

test('a fixed-length file: preselected, and its line shown with the field positions', async () => {
  await pick(path.join(samples, 'contract_sample.txt'));
  assert.equal(await page.$eval('#inputtype', (e) => e.value), 'f');
  assert.equal(await page.$eval('#cmdline', (e) => e.textContent), '71040 contract_sample.txt -tf -x');
  await validate();
  // The line the last run opened is gone with that run.
  assert.deepEqual(await page.$eval('#lineview', (v) => [v.hidden, v.querySelectorAll('tbody tr').length,
    document.getElementById('linetext').textContent]), [true, 0, '']);
  assert.equal((await totals()).Errors, '10');
  const broken = await openLine(2, 9, 9);
  assert.deepEqual([broken[0], broken[2], broken[3]], ['9', '47-51', '000.0']);
});

test('the person sample is preselected as 71030 and its answers shown', async () => {
  await pick(path.join(samples, 'person_sample.csv'));
  assert.equal(await page.$eval('#record', (e) => e.value), '71030');
  await validate();
  const t = await totals();
  assert.match(t['Exit status'], /^0: errors found/);
  assert.equal(t.Lines, '28');
  assert.equal(t.Errors, '11');
});

test('the Rules view lists every rule of the record reference', async () => {
  await showTab('tab-rules');
  for (const [record, fields, rules] of [['71040', 32, 84], ['71030', 23, 48]]) {
    await page.select('#rules-record', record);
    const ref = S.servedReference(record);
    assert.deepEqual([ref.fields.length, ref.rules.length], [fields, rules], record);
    await page.waitForFunction((n) => document.querySelectorAll('#rules tbody tr').length === n, {}, ref.rules.length);
    const rows = await page.$$eval('#rules tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
    assert.deepEqual(rows, ref.rules.map((r) => [String(r.rule), r.field + ' ' + r.name, String(r.severity), r.short_text, r.message]));
  }
  await page.select('#rules-record', '71040');
  await shot('rules-1280x800');
  await showTab('tab-run');
});

test('every control has a label, and the page fits a narrow window', async () => {
  const unlabelled = await page.$$eval('input, select, button, output', (els) => els
    .filter((e) => !(e.labels && e.labels.length) && !e.getAttribute('aria-label') && !e.textContent.trim())
    .map((e) => e.id || e.outerHTML.slice(0, 60)));
  assert.deepEqual(unlabelled, []);
  await page.setViewport({ width: 400, height: 900 });
  await page.evaluate(() => window.scrollTo(0, 0));
  const wide = await page.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(wide <= 400, 'page width ' + wide);
  await shot('form-narrow');
  await page.evaluate(() => document.getElementById('results').scrollIntoView());
  await shot('results-narrow');
  await page.setViewport({ width: 1280, height: 800 });
  assert.deepEqual(errors, []);
  assert.deepEqual(S.foreignRequests(requests), []);
});
