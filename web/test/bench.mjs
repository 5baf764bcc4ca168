// The page's timing beside the native program's, in the same run, on the
// benchmark's generated 1 M-line clean contract files (bench/gen_inputs.cpp,
// the same seed as bench/run_bench.sh), and the memory of the browser's
// processes while the page validates.  Prints a table; passes or fails
// nothing.
//   node test/bench.mjs            (make web-bench)
// BENCH_SEED and BENCH_LINES as for bench/run_bench.sh; BENCH_RUNS runs of
// each (default 3), the median reported.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import * as S from './support.mjs';

const seed = process.env.BENCH_SEED || '20060731';
const lines = process.env.BENCH_LINES || '1000000';
const runs = Number(process.env.BENCH_RUNS || 3);
const inputs = path.join(S.repo, 'out/bench/inputs-' + seed + '-' + lines);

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

// The generated lookup files stand in the working folder of both, as a
// user's own files do in the page.
const lookups = ['71040va.csv', 'subjcode.csv', 'postcode.csv'];
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'varn-web-bench-'));
for (const f of lookups) fs.copyFileSync(path.join(inputs, f), path.join(work, f));

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function nativeTime(args) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const t0 = process.hrtime.bigint();
    const r = spawnSync(path.join(S.nativeBuild, '71040'), args, { cwd: work, stdio: 'ignore' });
    times.push(Number(process.hrtime.bigint() - t0) / 1e9);
    if (r.status !== 1) throw new Error('native ' + args.join(' ') + ': exit status ' + r.status);
  }
  return median(times);
}

// Proportional set size of the browser and all its processes, in MB
// (shared pages counted once between them).
function browserMemory(pid) {
  const children = new Map();
  for (const p of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const ppid = Number(fs.readFileSync('/proc/' + p + '/stat', 'utf8').split(') ')[1].split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(p));
    } catch { /* gone */ }
  }
  let kb = 0;
  const walk = (p) => {
    try {
      const m = /^Pss:\s+(\d+)/m.exec(fs.readFileSync('/proc/' + p + '/smaps_rollup', 'utf8'));
      if (m) kb += Number(m[1]);
    } catch { /* gone */ }
    for (const c of children.get(p) || []) walk(c);
  };
  walk(pid);
  return kb / 1024;
}

const server = await S.serve();
const browser = await S.launch();
const { page } = await S.openPage(browser, server.url);
const pid = browser.process().pid;
const own = Object.fromEntries(lookups.map((f) => [f, path.join(inputs, f)]));
await page.evaluate(() => { window.benchFiles = {}; });

async function pageTime(name, args) {
  // The data file as a File of the page's input, as a user picks it.
  await page.evaluate(() => {
    let input = document.getElementById('bench-input');
    if (!input) {
      input = Object.assign(document.createElement('input'), { type: 'file', id: 'bench-input', multiple: true });
      document.body.append(input);
    }
  });
  const input = await page.$('#bench-input');
  await input.uploadFile(path.join(inputs, name), ...Object.values(own));
  const times = [];
  let peak = 0;
  const before = browserMemory(pid);
  for (let i = 0; i < runs; i++) {
    const sampler = setInterval(() => { peak = Math.max(peak, browserMemory(pid)); }, 50);
    const t = await page.evaluate(async (name, args) => {
      const files = [...document.getElementById('bench-input').files];
      const data = files.find((f) => f.name === name);
      const ownFiles = {};
      for (const f of files) if (f !== data) ownFiles[f.name] = await f.arrayBuffer();
      const t0 = performance.now();
      const r = await window.varnPage.runner.run({ record: '71040', args, dataFile: data, ownFiles });
      if (r.status !== 1) throw new Error('page ' + args.join(' ') + ': exit status ' + r.status);
      return (performance.now() - t0) / 1000;
    }, name, args);
    clearInterval(sampler);
    times.push(t);
  }
  return { time: median(times), before, peak };
}

const cases = [
  ['contract_clean.txt', ['-tf', '-q'], 'fixed length'],
  ['contract_clean.csv', ['-q'], 'comma separated'],
  ['contract_clean.csv', [], 'comma separated, with progress'],
];
console.log('| Case | File size | Native | Page | Page / native | Browser memory before / peak |');
console.log('|---|---|---|---|---|---|');
for (const [name, sw, what] of cases) {
  const args = [name, ...sw];
  fs.symlinkSync(path.join(inputs, name), path.join(work, name));
  const native = nativeTime(args);
  const p = await pageTime(name, args);
  fs.unlinkSync(path.join(work, name));
  const mb = fs.statSync(path.join(inputs, name)).size / 1e6;
  console.log('| `71040 ' + args.join(' ') + '` (' + what + ') | ' + mb.toFixed(0) + ' MB | ' + native.toFixed(2) + ' s | ' +
    p.time.toFixed(2) + ' s | ' + (p.time / native).toFixed(2) + ' | ' + p.before.toFixed(0) + ' / ' + p.peak.toFixed(0) + ' MB |');
}
await browser.close();
await server.close();
fs.rmSync(work, { recursive: true, force: true });
