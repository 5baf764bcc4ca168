// The page as a user drives it: pick a sample, validate, read the outcome,
// the totals and the table, open a line, download every file and the
// table, look at the Rules view; the controls that keep a user from a run
// that cannot work; screenshots of the main views at 1280x800 and 390 px
// wide.  Every check waits for this run's state (its number) and reads
// what the page shows.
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
const failedRequests = [];
const samples = path.join(S.nativeBuild, 'data', 'samples');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'varn-page-test-'));

S.openPageForTests(async (opened) => {
  ({ page, requests, errors } = opened);
  page.on('response', (r) => { if (r.status() >= 400) failedRequests.push(r.status() + ' ' + r.url()); });
  downloads = await S.downloadsOf(opened.browser);
  fs.mkdirSync(S.shotsDir, { recursive: true });
});

after(() => {
  downloads?.remove();
  fs.rmSync(scratch, { recursive: true, force: true });
});

async function showTab(id) {
  await page.click('#' + id);
  await page.waitForFunction((id) => document.getElementById(id).getAttribute('aria-selected') === 'true', {}, id);
}

async function shot(name) {
  await page.screenshot({ path: path.join(S.shotsDir, name + '.png'), fullPage: false });
}

// Opens the table's row at `position` and waits until the line view shows
// this row's own line (its title, its text, and field `field` marked
// broken), never what an earlier row or run left there.  Answers the broken
// row's cells, the text marked in the line and the message shown.
async function openLine(position, line, field, how = () => page.click('#ebody .erow[data-position="' + position + '"]')) {
  await how();
  await page.waitForFunction((title, field) =>
    document.getElementById('lineview-title').textContent.startsWith(title) &&
    document.getElementById('linetext').textContent !== '' &&
    document.querySelector('#linefields tbody tr.broken')?.cells[0].textContent === field,
  {}, 'Line ' + line + ', field ' + field + ' ', String(field));
  return page.evaluate(() => ({
    cells: [...document.querySelector('#linefields tbody tr.broken').cells].map((c) => c.textContent),
    marked: document.querySelector('#linetext mark')?.firstChild.textContent,
    message: document.getElementById('linemessage').textContent,
  }));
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

const rowsOf = async () => (await S.shownRows(page)).map((r) => [Number(r.line), Number(r.rule), r.name, r.staffid, Number(r.severity)]);

test('the contract sample: detection, the outcome, the table with long messages, a line with its broken field marked', async () => {
  await S.pickFile(page, path.join(samples, 'contract_sample.csv'));
  assert.equal(await page.$eval('#record', (e) => e.value), '71040');
  assert.equal(await page.$eval('#inputtype', (e) => e.value), 'c');
  assert.equal(await page.$eval('#cmdline', (e) => e.textContent), '71040 contract_sample.csv -x');
  await shot('form-1280x800');
  const { run, ended } = await S.validateInPage(page);
  assert.equal(ended, 'done');
  const t = await S.shownTotals(page);
  // Ten errors, two of them on line 27.
  assert.equal(t.outcome, '10 errors on 9 lines: the file would be rejected');
  assert.equal(t['Exit status'], '0 (errors found)');
  assert.deepEqual([t.Lines, t.Errors, t.Warnings], ['30', '10', '0']);
  assert.equal(await page.$eval('#results-title', (e) => e.textContent), 'Results of run ' + run);
  // The focus is on the outcome once the run is over.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'outcome');
  await S.tableCount(page, 10);
  assert.deepEqual(await rowsOf(), CONTRACT_SAMPLE_ERRORS.map((e) => [...e, 99]));
  const ref = S.servedReference('71040');
  for (const r of await S.shownRows(page)) {
    const rule = ref.rules.find((x) => x.rule === Number(r.rule));
    assert.equal(r.message, rule.message, 'the long message of ' + r.rule);
    assert.equal(r.text, rule.short_text, 'the short text of ' + r.rule);
  }

  // Filters and sorting.
  await page.select('#f-rule', '29063');
  await S.tableCount(page, 1, 10);
  assert.deepEqual((await rowsOf()).map((r) => r[0]), [27]);
  await page.select('#f-rule', '');
  await page.select('#f-severity', 'warning');
  await S.tableCount(page, 0, 10);
  await page.select('#f-severity', 'error');
  await S.tableCount(page, 10);
  await page.click('#ehead [data-key=rule]');
  await page.waitForFunction(() => document.querySelector('#ehead [data-key=rule]').parentElement.getAttribute('aria-sort') === 'ascending');
  await S.tableCount(page, 10);
  assert.deepEqual((await rowsOf()).map((r) => r[1]), CONTRACT_SAMPLE_ERRORS.map((e) => e[1]).sort((a, b) => a - b));
  await page.click('#ehead [data-key=rule]');
  await page.waitForFunction(() => document.querySelector('#ehead [data-key=rule]').parentElement.getAttribute('aria-sort') === 'descending');
  await S.tableCount(page, 10);
  assert.equal((await rowsOf())[0][1], 29412);
  await page.click('#ehead [data-key=staffid]');
  await page.waitForFunction(() => document.querySelector('#ehead [data-key=staffid]').parentElement.getAttribute('aria-sort') === 'ascending');
  await S.tableCount(page, 10);
  const ids = (await rowsOf()).map((r) => r[3]);
  assert.deepEqual(ids, CONTRACT_SAMPLE_ERRORS.map((e) => e[3]).sort());
  await page.click('#ehead [data-key=line]');
  await page.waitForFunction(() => document.querySelector('#ehead [data-key=line]').parentElement.getAttribute('aria-sort') === 'ascending');
  await S.tableCount(page, 10);

  // Line 9: CONFTE 000.0 on an open contract, marked in the line.
  const confte = await openLine(2, 9, 9);
  assert.deepEqual(confte.cells.slice(0, 2), ['9', 'CONFTE (broken field)']);
  assert.equal(confte.cells[3], '000.0');
  assert.equal(confte.cells[4], ref.fields[8].holds);
  assert.equal(confte.marked, '000.0');
  assert.equal(confte.message, 'Rule 29035: ' + ref.rules.find((r) => r.rule === 29035).message);
  const fields = await page.$$eval('#linefields tbody tr', (trs) => trs.map((tr) => tr.cells[3].textContent));
  assert.equal(fields.length, 32);
  assert.deepEqual(fields.slice(0, 5), ['71040', '0012', 'A', '0410120001872', 'C0009']);
  // The keyboard moves through the rows of the grid.
  await page.focus('#etable');
  const pscag = await openLine(3, 12, 14, () => page.keyboard.press('ArrowDown'));
  assert.deepEqual(pscag.cells.slice(0, 2), ['14', 'PSCAG (broken field)']);
  assert.equal(await page.$eval('#etable', (g) => g.getAttribute('aria-activedescendant')), 'erow-3');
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

test('every downloaded file and console stream equals the native program\'s, and the table downloads as CSV and JSON', async () => {
  const ref = S.servedReference('71040');
  for (const [name, extra] of [['contract_sample.csv', []], ['contract_sample.csv', ['database']]]) {
    // A fresh load for each: the browser lets a page start only so many
    // downloads in a row.
    await page.goto(page.url(), { waitUntil: 'load' });
    await page.waitForFunction(() => window.varnPage !== undefined);
    await S.pickFile(page, path.join(samples, name));
    if (extra.includes('database')) {
      await page.evaluate(() => { document.getElementById('more').open = true; });
      await page.click('#database');
      await page.$eval('#batch', (e) => { e.value = ''; });
      await page.type('#batch', '42');
      await page.type('#dboutput', 'contract.db');
    }
    const command = await page.$eval('#cmdline', (e) => e.textContent);
    assert.equal((await S.validateInPage(page)).ended, 'done');
    const args = command.split(' ').slice(1);
    if (!extra.length) {
      // The other record chosen after the run: its first short run on the
      // sample lines leaves this run's files alone.
      await page.select('#record', '71030');
      await page.evaluate(() => window.varnPage.runner.warmUp('71030'));
      await page.select('#record', '71040');
    }
    const dir = S.nativeFolder('71040', name, fs.readFileSync(path.join(samples, name)));
    const native = S.runNative('71040', dir, args);
    fs.rmSync(dir, { recursive: true });
    await showTab('rtab-files');
    const names = await page.$$eval('#files [data-file]', (bs) => bs.map((b) => b.dataset.file));
    assert.deepEqual(names.sort(), Object.keys(native.files).sort(), command);
    for (const file of names) {
      const got = fs.readFileSync(await downloads.via(() => page.click('#files [data-file="' + file + '"]'), file));
      if (file.endsWith('.INF')) assert.equal(S.withoutClock(got), S.withoutClock(native.files[file]), file);
      else assert.ok(got.equals(native.files[file]), command + ': ' + file);
    }
    for (const [stream, saved] of [['stdout', 'contract_sample-stdout.txt'], ['stderr', 'contract_sample-stderr.txt']]) {
      const size = await page.$eval('#files [data-console="' + stream + '"]', (b) => b.parentElement.textContent);
      assert.ok(size.endsWith(' ' + native[stream].length.toLocaleString('en') + ' bytes'), command + ': ' + stream + ': ' + size);
      // (A file of no bytes is not downloaded.)
      if (!native[stream].length) continue;
      const got = fs.readFileSync(await downloads.via(() => page.click('#files [data-console="' + stream + '"]'), saved));
      assert.equal(S.withoutClock(got), S.withoutClock(native[stream]), command + ': ' + stream);
    }
    if (extra.includes('database')) {
      await shot('results-files-1280x800');
      // Database mode writes warnings too: the table holds them.
      await showTab('rtab-errors');
      await page.select('#f-severity', 'warning');
      await S.tableCount(page, 1, 11);
      assert.deepEqual((await rowsOf()).map((r) => [r[0], r[1]]), [[17, 29100]]);
      await page.select('#f-severity', '');
      await S.tableCount(page, 11);
    }
    await showTab('rtab-errors');
  }

  // CSV and JSON of the table (the database run: ten errors, one warning),
  // all of it, and what the filter keeps.
  assert.equal(await page.$eval('#dl-all-csv', (b) => b.textContent), 'All 11 rows as CSV');
  assert.equal(await page.$eval('#dl-filtered-csv', (b) => b.hidden), true);
  const csvBytes = fs.readFileSync(await downloads.via(() => page.click('#dl-all-csv'), 'contract_sample-errors.csv').catch(async (e) => {
    throw new Error(e.message + ': ' + await page.$eval('#tablestatus', (x) => x.textContent));
  }));
  assert.deepEqual([...csvBytes.subarray(0, 3)], [0xef, 0xbb, 0xbf], 'a byte order mark');
  const csv = readCsv(csvBytes.toString('utf8').slice(1));
  assert.deepEqual(csv[0], ['line', 'STAFFID', 'field_number', 'field', 'rule', 'severity', 'short_text', 'message', 'data']);
  assert.equal(csv.length, 12);
  const json = JSON.parse(fs.readFileSync(await downloads.via(() => page.click('#dl-all-json'), 'contract_sample-errors.json'), 'utf8'));
  assert.equal(json.length, 11);
  assert.deepEqual(json.map((o) => Object.values(o).map(String)), csv.slice(1));
  const confte = json.find((o) => o.rule === 29035);
  assert.deepEqual([confte.line, confte.STAFFID, confte.field_number, confte.field, confte.severity, confte.data],
    [9, '0410120001872', 9, 'CONFTE', 99, '000.0']);
  assert.equal(json.find((o) => o.rule === 29018).message, ref.rules.find((r) => r.rule === 29018).message);
  await page.select('#f-severity', 'warning');
  await S.tableCount(page, 1, 11);
  assert.equal(await page.$eval('#dl-filtered-csv', (b) => b.textContent), 'The 1 rows the filters keep as CSV');
  const kept = JSON.parse(fs.readFileSync(await downloads.via(() => page.click('#dl-filtered-json'), 'contract_sample-filtered-errors.json'), 'utf8'));
  assert.deepEqual(kept.map((o) => [o.line, o.rule]), [[17, 29100]]);
  await page.select('#f-severity', '');
  await page.click('#database');
});

test('data structure errors stand in the table and the export, with their lines, and bytes past 127 as Latin-1', async () => {
  // The first sample line with CONTID "C\x85\xe9002": two illegal
  // characters (data structure errors under -y), then CONTID's own rule.
  const fields = fs.readFileSync(path.join(samples, 'contract_sample.csv'), 'latin1').split(/\r?\n/)[0].split(',');
  fields[4] = 'C\x85\xe9002';
  const file = path.join(scratch, 'latin.csv');
  fs.writeFileSync(file, Buffer.from(fields.join(',') + '\r\n', 'latin1'));
  await S.pickFile(page, file);
  await page.click('#allowstructure');
  assert.equal(await page.$eval('#cmdline', (e) => e.textContent), '71040 latin.csv -x -y');
  assert.equal((await S.validateInPage(page)).ended, 'done');
  const message = (c, at) => 'Illegal character (' + c + ') in Data File, Line 1 at position ' + at +
    '. Processing terminated due to illegal character.';
  const t = await S.shownTotals(page);
  assert.equal(t.outcome, '1 error on 1 line: the file would be rejected');
  assert.equal(t['Data structure errors'], '2 (the first on line 1: ' + message('\x85', 29) + ')');
  await S.tableCount(page, 3);
  const rows = await S.shownRows(page);
  assert.deepEqual(rows.map((r) => [r.line, r.kind, r.rule, r.text, r.message, r.data]), [
    ['1', 'structure', '0', 'Data structure error', message('\x85', 29), ''],
    ['1', 'structure', '0', 'Data structure error', message('\xe9', 30), ''],
    ['1', 'error', '29026', 'CONTID not a valid code', S.servedReference('71040').rules.find((r) => r.rule === 29026).message, 'C\x85\xe9002'],
  ]);
  const csv = readCsv(fs.readFileSync(await downloads.via(() => page.click('#dl-all-csv'), 'latin-errors.csv')).toString('utf8').slice(1));
  assert.deepEqual(csv.slice(1).map((r) => [r[0], r[1], r[2], r[4], r[6], r[7], r[8]]), [
    ['1', '', '0', '0', 'Data structure error', message('\u0085', 29), ''],
    ['1', '', '0', '0', 'Data structure error', message('\u00e9', 30), ''],
    ['1', fields[3], '5', '29026', 'CONTID not a valid code', rows[2].message, 'C\u0085\u00e9002'],
  ]);
  // The line of a data structure error opens too.
  await page.click('#ebody .erow[data-position="0"]');
  await page.waitForFunction(() => document.getElementById('lineview-title').textContent === 'Line 1, data structure error' &&
    document.getElementById('linetext').textContent !== '');
  assert.equal(await page.$eval('#linemessage', (e) => e.textContent), message('\x85', 29));
  await page.click('#allowstructure');
});

test('a fixed-length file: preselected, and its line shown with the field positions', async () => {
  await S.pickFile(page, path.join(samples, 'contract_sample.txt'));
  assert.equal(await page.$eval('#inputtype', (e) => e.value), 'f');
  assert.equal(await page.$eval('#cmdline', (e) => e.textContent), '71040 contract_sample.txt -tf -x');
  await page.click('#run');
  // The last run's results are gone as soon as the next one starts.
  assert.deepEqual(await page.$eval('#results', (r) => [r.hidden, document.querySelectorAll('#ebody .erow').length,
    document.getElementById('lineview').hidden]), [true, 0, true]);
  const run = Number(/^Run (\d+)/.exec(await page.$eval('#progresstext', (e) => e.textContent))[1]);
  assert.equal(await S.runEnded(page, run), 'done');
  assert.equal((await S.shownTotals(page)).Errors, '10');
  const broken = await openLine(2, 9, 9);
  assert.deepEqual([broken.cells[0], broken.cells[2], broken.cells[3], broken.marked], ['9', '47-51', '000.0', '000.0']);
});

test('the person sample is preselected as 71030 and its answers shown', async () => {
  await S.pickFile(page, path.join(samples, 'person_sample.csv'));
  assert.equal(await page.$eval('#record', (e) => e.value), '71030');
  assert.equal((await S.validateInPage(page)).ended, 'done');
  const t = await S.shownTotals(page);
  assert.equal(t.Lines, '28');
  assert.equal(t.Errors, '11');
  assert.match(t.outcome, /^11 errors on \d+ lines: the file would be rejected$/);
});

test('the switches a run needs: -v, -y ticked with -tt, a data file named "-...", a database file outside the folder', async () => {
  await S.pickFile(page, path.join(samples, 'contract_sample.csv'));
  await page.evaluate(() => { document.getElementById('more').open = true; });
  await page.$eval('#dboutput', (e) => { e.value = ''; });
  await page.click('#verbose');
  assert.equal(await page.$eval('#cmdline', (e) => e.textContent), '71040 contract_sample.csv -x -v');
  await page.click('#verbose');
  await page.select('#inputtype', 't');
  assert.deepEqual(await page.evaluate(() => [document.getElementById('allowstructure').checked,
    document.getElementById('tt-note').hidden, document.getElementById('cmdline').textContent]),
  [true, false, '71040 contract_sample.csv -tt -x -y']);
  await page.click('#allowstructure');
  await page.select('#inputtype', 'c');
  assert.equal(await page.$eval('#tt-note', (e) => e.hidden), true);

  const dashed = path.join(scratch, '-x.csv');
  fs.copyFileSync(path.join(samples, 'contract_sample.csv'), dashed);
  await S.pickFile(page, dashed);
  await page.waitForFunction(() => !document.getElementById('choicemessage').hidden);
  assert.match(await page.$eval('#choicemessage', (e) => e.textContent), /^The data file's name, -x\.csv, starts with "-": the program reads/);
  const before = await page.$eval('#progresstext', (e) => e.textContent);
  await page.click('#run');
  assert.equal(await page.$eval('#progresstext', (e) => e.textContent), before, 'no run starts');

  await S.pickFile(page, path.join(samples, 'contract_sample.csv'));
  assert.equal(await page.$eval('#choicemessage', (e) => e.hidden), true);
  await page.click('#database');
  await page.type('#dboutput', '../x.db');
  assert.match(await page.$eval('#choicemessage', (e) => e.textContent), /^The database output file \(-o\) \.\.\/x\.db names a file outside the working folder/);
  await page.click('#run');
  assert.equal(await page.$eval('#progresstext', (e) => e.textContent), before, 'no run starts');
  await page.$eval('#dboutput', (e) => { e.value = ''; });
  await page.click('#database');
  assert.equal(await page.$eval('#choicemessage', (e) => e.hidden), true);
});

test('the Rules view lists every rule of the record reference', async () => {
  await showTab('tab-rules');
  for (const [record, fields, rules] of [['71040', 32, 84], ['71030', 23, 48]]) {
    await page.select('#rules-record', record);
    const ref = S.servedReference(record);
    assert.deepEqual([ref.fields.length, ref.rules.length], [fields, rules], record);
    await page.waitForFunction((n, record) => document.getElementById('rules-info').textContent.startsWith(n + ' of ' + n + ' rules of ' + record),
      {}, ref.rules.length, record);
    const rows = await page.$$eval('#rules tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
    assert.deepEqual(rows, ref.rules.map((r) => [String(r.rule), r.field + ' ' + r.name, String(r.severity), r.short_text, r.message]));
  }
  await page.select('#rules-record', '71040');
  await shot('rules-1280x800');
  await showTab('tab-run');
});

test('every control has a label, the page works at 390 px wide, and it asks for nothing that is not there', async () => {
  const unlabelled = await page.$$eval('input, select, button, output', (els) => els
    .filter((e) => !(e.labels && e.labels.length) && !e.getAttribute('aria-label') && !e.textContent.trim() && !e.hidden)
    .map((e) => e.id || e.outerHTML.slice(0, 60)));
  assert.deepEqual(unlabelled, []);
  await S.pickFile(page, path.join(samples, 'contract_sample.csv'));
  assert.equal((await S.validateInPage(page)).ended, 'done');
  // 390 px, and 320 px (a 1280 px window at 400 %), a line open too.
  for (const width of [320, 390]) {
    await page.setViewport({ width, height: 844 });
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await page.click('#ebody .erow[data-position="2"]');
    await page.waitForFunction(() => document.getElementById('linetext').textContent.includes('000.0'));
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= width, 'the page fits ' + width + ' px');
  }
  await page.evaluate(() => window.scrollTo(0, 0));
  await shot('form-390');
  // Every column of the table can be scrolled into sight within the grid.
  const reach = await page.evaluate(() => {
    const grid = document.getElementById('etable');
    const box = grid.getBoundingClientRect();
    return { width: box.width, right: box.right, columns: [...document.querySelectorAll('#ebody .erow[data-position="0"] .ecell')].map((c) => {
      const r = c.getBoundingClientRect();
      return [c.className, r.width > 20, r.left - box.left + grid.scrollLeft + r.width <= grid.scrollWidth + 1];
    }) };
  });
  assert.ok(reach.right <= 390, 'the grid fits: ' + reach.right);
  for (const [name, wide, inside] of reach.columns) assert.ok(wide && inside, name);
  await page.evaluate(() => document.getElementById('results').scrollIntoView());
  await shot('results-390');
  await page.setViewport({ width: 1280, height: 800 });
  assert.deepEqual(errors, []);
  assert.deepEqual(failedRequests, [], 'every request found its file (a favicon among them)');
  assert.ok(requests.some((u) => u.endsWith('/favicon.svg')), 'the favicon');
  assert.deepEqual(S.foreignRequests(requests), []);
});
