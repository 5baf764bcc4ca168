// The page's timing and memory beside the native program's, in the same
// run, on the benchmark's generated 1 M-line contract files
// (bench/gen_inputs.cpp, the same seed as bench/run_bench.sh): the clean
// files once with the lookup lists shipped with the programs (bundled with
// the page), once with the benchmark's generated lists (1.8 million
// postcodes), which stand in the working folder of both, in the page as a
// user's own files; the error-heavy file with every error explained and
// written (-x -e0); -v on the clean file (a line of the error file for
// every field); and a 3 GB file of the clean file's lines made for the
// run (and removed after).  Then the error table of the error-heavy run,
// opened at a row far down.  Prints a table; passes or fails nothing.
//   node test/bench.mjs            (make web-bench)
// BENCH_SEED and BENCH_LINES as for bench/run_bench.sh (BENCH_INPUTS: a
// folder of inputs made already; BENCH_TABLE_ONLY=1: the table's figures
// alone); BENCH_RUNS runs of each (default 3; the
// -v and 3 GB cases once), the median and the fastest reported, and the
// median of the runs' ratios.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import * as S from './support.mjs';

const seed = process.env.BENCH_SEED || '20060731';
const lines = process.env.BENCH_LINES || '1000000';
const runs = Number(process.env.BENCH_RUNS || 3);
const inputs = process.env.BENCH_INPUTS || path.join(S.repo, 'out/bench/inputs-' + seed + '-' + lines);

if (!fs.existsSync(path.join(inputs, 'complete'))) {
  const gen = path.join(S.nativeBuild, 'bench/bench_gen');
  fs.rmSync(inputs, { recursive: true, force: true });
  fs.mkdirSync(inputs, { recursive: true });
  console.log('generating inputs in ' + inputs);
  const r = spawnSync(gen, ['--seed', seed, '--lines', lines, path.join(S.nativeBuild, 'data'), inputs], { stdio: 'inherit' });
  if (r.status !== 0) process.exit(2);
  fs.writeFileSync(path.join(inputs, 'one_line.csv'), fs.readFileSync(path.join(inputs, 'contract_clean.csv'), 'latin1').split('\n')[0] + '\n', 'latin1');
  fs.writeFileSync(path.join(inputs, 'complete'), '');
}

// The two working folders of the native program.
const LISTS = {
  shipped: { dir: path.join(S.nativeBuild, 'data'), own: [] },
  generated: { dir: inputs, own: ['71040va.csv', 'subjcode.csv', 'postcode.csv'] },
};
const work = {};
for (const [lists, { dir, own }] of Object.entries(LISTS)) {
  work[lists] = fs.mkdtempSync(path.join(os.tmpdir(), 'varn-web-bench-'));
  for (const f of ['71040va.csv', 'subjcode.csv', 'postcode.csv', '71040.bin', '71040rl.csv']) {
    fs.copyFileSync(path.join(own.includes(f) ? dir : LISTS.shipped.dir, f), path.join(work[lists], f));
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const timing = (xs) => ({ median: median(xs), best: Math.min(...xs) });

function nativeRun(lists, args, status) {
  const t0 = process.hrtime.bigint();
  const r = spawnSync(path.join(S.nativeBuild, '71040'), args, { cwd: work[lists], stdio: 'ignore' });
  if (r.status !== status) throw new Error('native ' + args.join(' ') + ': exit status ' + r.status);
  return Number(process.hrtime.bigint() - t0) / 1e9;
}

// The page's own memory is that of its renderer process, which also runs
// the worker: the process of the browser's tree with a thread named
// DedicatedWorker.
function rendererOfWorker(browserPid) {
  const children = new Map();
  for (const p of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const ppid = Number(fs.readFileSync('/proc/' + p + '/stat', 'utf8').split(') ')[1].split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(p));
    } catch { /* gone */ }
  }
  const found = [];
  const walk = (p) => {
    try {
      const threads = fs.readdirSync('/proc/' + p + '/task');
      if (threads.some((t) => fs.readFileSync('/proc/' + p + '/task/' + t + '/comm', 'utf8').startsWith('DedicatedWorker'))) found.push(p);
    } catch { /* gone */ }
    for (const c of children.get(p) || []) walk(c);
  };
  walk(browserPid);
  if (found.length !== 1) throw new Error('renderers with a worker: ' + found.join(', '));
  return found[0];
}

// A process's memory from /proc/PID/status, in MB: VmRSS (now) and VmHWM
// (the peak since the peak was last reset, which resetPeak does).
function memory(pid) {
  const status = fs.readFileSync('/proc/' + pid + '/status', 'utf8');
  const kb = (key) => Number(new RegExp('^' + key + ':\\s+(\\d+)', 'm').exec(status)[1]);
  return { rss: kb('VmRSS') / 1024, peak: kb('VmHWM') / 1024 };
}
function resetPeak(pid) {
  try {
    fs.writeFileSync('/proc/' + pid + '/clear_refs', '5');
    return true;
  } catch {
    return false;
  }
}

const server = await S.serve();
const browser = await S.launch();
const { page } = await S.openPage(browser, server.url);
// The page's first run of the record on its sample lines, as when a user
// opens the page; the line worker then stays in the renderer.
await page.evaluate(async () => {
  await window.varnPage.runner.warmUp('71040');
  await window.varnPage.runner.line('71040', new File(['x'], 'x.csv'), 0, 1);
});
await new Promise((r) => setTimeout(r, 500));
const renderer = rendererOfWorker(browser.process().pid);
let peaksReset = true;

// One case: the native program and the page run by turns, so that both
// see the same moments of this shared host; each run's page time over the
// native time just before it gives one ratio.
async function runCase(lists, name, args, { status = 1, times = runs, file = path.join(inputs, name) } = {}) {
  // The files as a user picks them: File objects of the page's input.
  await page.evaluate(() => {
    if (!document.getElementById('bench-input')) {
      document.body.append(Object.assign(document.createElement('input'), { type: 'file', id: 'bench-input', multiple: true }));
    }
  });
  const input = await page.$('#bench-input');
  await input.uploadFile(file, ...LISTS[lists].own.map((f) => path.join(inputs, f)));
  const native = [];
  const inPage = [];
  const ratios = [];
  let peak = 0;
  let heap = 0;
  const before = memory(renderer).rss;
  for (let i = 0; i < times; i++) {
    native.push(nativeRun(lists, args, status));
    peaksReset = resetPeak(renderer) && peaksReset;
    const r = await page.evaluate(async (name, args, status) => {
      const files = [...document.getElementById('bench-input').files];
      const data = files.find((f) => f.name === name);
      const ownFiles = Object.fromEntries(files.filter((f) => f !== data).map((f) => [f.name, f]));
      const t0 = performance.now();
      const r = await window.varnPage.runner.run({ record: '71040', args, dataFile: data, ownFiles });
      if (r.status !== status) throw new Error('page ' + args.join(' ') + ': exit status ' + r.status);
      return { time: (performance.now() - t0) / 1000, heap: r.heap };
    }, name, args, status);
    inPage.push(r.time);
    ratios.push(r.time / native[i]);
    peak = Math.max(peak, memory(renderer).peak);
    heap = Math.max(heap, r.heap / (1 << 20));
  }
  return { native: timing(native), page: timing(inPage), ratio: median(ratios), before, peak, heap };
}

// The error table of a run made from the page's controls, opened at row
// `row`: the time from the request until the row stands in sight.
async function tableAt(file, switches, row) {
  await S.pickFile(page, file);
  await page.evaluate(() => { document.getElementById('more').open = true; });
  await page.$eval('#errorlimit', (e) => { e.value = ''; });
  await page.type('#errorlimit', '0');
  if (!(await page.$eval('#explain', (e) => e.checked))) await page.click('#explain');
  peaksReset = resetPeak(renderer) && peaksReset;
  const { ended } = await S.validateInPage(page, 10 * 60000);
  if (ended !== 'done') throw new Error('the run ended ' + ended);
  const count = await page.$eval('#rowcount', (e) => e.textContent);
  const runPeak = memory(renderer).peak;
  peaksReset = resetPeak(renderer) && peaksReset;
  await page.$eval('#gotorow', (e) => { e.value = ''; });
  await page.type('#gotorow', String(row));
  const t0 = Date.now();
  await page.keyboard.press('Enter');
  await page.waitForFunction((p) => document.querySelector('#ebody .erow.selected')?.dataset.position === String(p) &&
    !document.querySelector('#ebody .erow.pending'), { polling: 10 }, row - 1);
  const opened = (Date.now() - t0) / 1000;
  const t1 = Date.now();
  await page.click('#ehead [data-key=rule]');
  await page.waitForFunction(() => document.querySelector('#ehead [data-key=rule]').parentElement.getAttribute('aria-sort') === 'ascending' &&
    !document.querySelector('#ebody .erow.pending'), { polling: 10, timeout: 120000 });
  const sorted = (Date.now() - t1) / 1000;
  const sortPeak = memory(renderer).peak;
  peaksReset = resetPeak(renderer) && peaksReset;
  const t2 = Date.now();
  await page.click('#ehead [data-key=staffid]');
  await page.waitForFunction(() => document.querySelector('#ehead [data-key=staffid]').parentElement.getAttribute('aria-sort') === 'ascending' &&
    !document.querySelector('#ebody .erow.pending'), { polling: 10, timeout: 300000 });
  const byText = (Date.now() - t2) / 1000;
  return { count, opened, sorted, byText, runPeak, sortPeak, textPeak: memory(renderer).peak };
}

// A file of about `bytes` bytes made of whole copies of `from`.
function bigFile(from, bytes) {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'varn-web-bench-big-')), 'big.csv');
  const copies = Math.ceil(bytes / fs.statSync(from).size);
  for (let i = 0; i < copies; i++) fs.appendFileSync(file, fs.readFileSync(from));
  return file;
}

// (BENCH_TABLE_ONLY=1: the table alone.)
const tableOnly = process.env.BENCH_TABLE_ONLY === '1';
const big = tableOnly ? null : bigFile(path.join(inputs, 'contract_clean.csv'), 3 * 2 ** 30);
const cases = tableOnly ? [] : [
  ['shipped', 'contract_clean.txt', ['-tf', '-q'], 'fixed length'],
  ['shipped', 'contract_clean.csv', ['-q'], 'comma separated'],
  ['shipped', 'contract_clean.csv', [], 'comma separated, with progress'],
  ['generated', 'contract_clean.txt', ['-tf', '-q'], 'fixed length'],
  ['generated', 'contract_clean.csv', ['-q'], 'comma separated'],
  ['shipped', 'contract_errors.csv', ['-q', '-x', '-e0'], 'error-heavy, every error explained', { status: 0 }],
  ['shipped', 'contract_clean.csv', ['-q', '-v'], 'every field written (-v)', { times: 1 }],
  ['shipped', 'big.csv', ['-q'], '3 GB', { times: 1, file: big }],
];
console.log('| Lookup lists | Case | File size | Native median (best) | Page median (best) | Page / native | Page memory before / peak | Module memory |');
console.log('|---|---|---|---|---|---|---|---|');
const s2 = (t) => t.median.toFixed(2) + ' s (' + t.best.toFixed(2) + ')';
for (const [lists, name, sw, what, options = {}] of cases) {
  const args = [name, ...sw];
  const file = options.file || path.join(inputs, name);
  fs.symlinkSync(file, path.join(work[lists], name));
  const c = await runCase(lists, name, args, options);
  fs.unlinkSync(path.join(work[lists], name));
  for (const out of ['71040.err', '71040.INF']) fs.rmSync(path.join(work[lists], out), { force: true });
  const mb = fs.statSync(file).size / 1e6;
  console.log('| ' + lists + ' | `71040 ' + args.join(' ') + '` (' + what + ') | ' + mb.toFixed(0) + ' MB | ' +
    s2(c.native) + ' | ' + s2(c.page) + ' | ' + c.ratio.toFixed(2) + ' | ' +
    c.before.toFixed(0) + ' / ' + c.peak.toFixed(0) + ' MB | ' + c.heap.toFixed(0) + ' MB |');
}
if (big) fs.rmSync(path.dirname(big), { recursive: true, force: true });
const table = await tableAt(path.join(inputs, 'contract_errors.csv'), ['-x', '-e0'], 2000000);
console.log('\nThe error table of `71040 contract_errors.csv -x -e0` (' + table.count + '), from the page\'s controls: row 2,000,000 in sight ' +
  table.opened.toFixed(2) + ' s after the request; sorted by rule in ' + table.sorted.toFixed(2) + ' s, by STAFFID in ' +
  table.byText.toFixed(2) + ' s. The renderer\'s peak: ' + table.runPeak.toFixed(0) + ' MB over the run, ' +
  table.sortPeak.toFixed(0) + ' MB opening the table and sorting it by rule, ' + table.textPeak.toFixed(0) + ' MB sorting it by STAFFID.');
if (!peaksReset) console.log('(the peaks could not be reset between runs: each is the peak since the renderer started)');
await browser.close();
await server.close();
for (const dir of Object.values(work)) fs.rmSync(dir, { recursive: true, force: true });
