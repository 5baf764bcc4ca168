// The page gives the native programs' answers: for generated damaged files
// of both records over many switch sets, every file the run wrote, standard
// output, standard error and the exit status equal those of the native
// program run on the same folder with the same command line (the time the
// run took aside, in the status file and on the console).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import * as S from './support.mjs';

// A small seeded generator, so that a failure can be run again.
function rng(seed) {
  let s = seed >>> 0;
  const next = () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    int: (lo, hi) => lo + Math.floor(next() * (hi - lo + 1)),
    pick: (a) => a[Math.floor(next() * a.length)],
    chance: (p) => next() < p,
  };
}

const PRINTABLE = ' 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,"-/X';

// One line damaged in one of the ways files get damaged.
function damage(r, line, lines) {
  const at = r.int(0, Math.max(0, line.length - 1));
  switch (r.int(0, 11)) {
    case 0: return line.slice(0, at) + r.pick(PRINTABLE) + line.slice(at + 1);
    case 1: return line.slice(0, at) + String(r.int(0, 9)) + line.slice(at + 1);
    case 2: return line.slice(0, at) + line.slice(at + 1);
    case 3: return line.slice(0, at) + r.pick(PRINTABLE) + line.slice(at);
    case 4: return line.slice(0, at);                                 // cut short
    case 5: return '';                                                // empty line
    case 6: return line.slice(0, at) + r.pick(['\t', '\x01', '\x80', '\xe9', '\xff']) + line.slice(at);
    case 7: return line + ',' + r.pick(['', 'X', '1,2']);             // extra fields
    case 8: return line.replace(/,[^,]*$/, '');                       // a field fewer
    case 9: {                                                         // a field from another line
      const other = r.pick(lines).split(',');
      const f = line.split(',');
      const i = r.int(0, f.length - 1);
      f[i] = other[i] ?? '';
      return f.join(',');
    }
    case 10: return '"' + line.split(',').join('","') + '"';          // quoted
    default: return line + ' '.repeat(r.int(1, 5));
  }
}

// A damaged file made from the sample lines of a record.
function damagedFile(r, sampleLines) {
  const n = r.int(1, 30);
  const lines = [];
  const rate = r.pick([0.03, 0.1, 0.3]);
  for (let i = 0; i < n; i++) {
    let line = r.pick(sampleLines);
    if (r.chance(rate)) line = damage(r, line, sampleLines);
    if (r.chance(0.01)) line = line + 'X'.repeat(r.int(4000, 9000));  // longer than a line read
    lines.push(line);
  }
  const eol = r.pick(['\r\n', '\n']);
  let text = lines.join(eol) + (r.chance(0.85) ? eol : '');
  if (r.chance(0.03)) text = text.slice(0, r.int(0, text.length)) + '\x1a' + text.slice(r.int(0, text.length));
  return Buffer.from(text, 'latin1');
}

// Switch sets, each with the input type added by the file's form.
const SWITCH_SETS = [
  [], ['-x'], ['-w0', '-x'], ['-e3'], ['-e0', '-w0'], ['-y'], ['-y', '-x', '-w0'],
  ['-r', '-x'], ['-h', '-w0'], ['-uf'], ['-uc', '-x'], ['-v', '-x'], ['-g1', '-x'], ['-g3'],
  ['-g6', '-w0'], ['-i4', '-i9', '-x'], ['-n', '-i2', '-i5'], ['-j29024', '-j29035', '-j29018', '-w0'],
  ['-c', '-x'], ['-d1', '-q'], ['-z'], ['-f42', '-odb.txt'], ['-f7', '-odb.txt', '-g5', '-w0'],
  ['-f0', '-odb.txt', '-y', '-e2'], ['-f9', '-x'],
];

const RUNS = Number(process.env.WEB_COMPARE_RUNS || 300);

let page;
let requests;
S.openPageForTests((opened) => ({ page, requests } = opened));

test('the samples give the native answers in every switch set', async () => {
  const samples = path.join(S.nativeBuild, 'data', 'samples');
  for (const [record, name, form] of [
    ['71040', 'contract_sample.csv', []], ['71040', 'contract_sample.txt', ['-tf']],
    ['71030', 'person_sample.csv', []], ['71030', 'person_sample.txt', ['-tf']],
  ]) {
    const data = fs.readFileSync(path.join(samples, name));
    for (const set of SWITCH_SETS) {
      const args = [name, ...form, ...set];
      const dir = S.nativeFolder(record, name, data);
      const native = S.runNative(record, dir, args);
      fs.rmSync(dir, { recursive: true });
      const inPage = await S.runInPage(page, { record, args, dataName: name, dataBytes: data });
      S.assertSameRun(native, inPage, record + ' ' + args.join(' '));
    }
  }
});

test(RUNS + ' generated damaged files give the native answers', async () => {
  const samples = path.join(S.nativeBuild, 'data', 'samples');
  const sampleLines = {};
  for (const [record, base] of [['71040', 'contract_sample'], ['71030', 'person_sample']]) {
    for (const ext of ['csv', 'txt']) {
      sampleLines[record + ext] = fs.readFileSync(path.join(samples, base + '.' + ext), 'latin1')
        .split(/\r?\n/).filter((l) => l !== '');
    }
  }
  const seed = Number(process.env.WEB_COMPARE_SEED || 16);
  const r = rng(seed);
  for (let i = 0; i < RUNS; i++) {
    const record = i % 2 ? '71030' : '71040';
    const fixed = r.chance(0.3);
    const data = damagedFile(r, sampleLines[record + (fixed ? 'txt' : 'csv')]);
    const name = 'damaged_' + i + (fixed ? '.txt' : '.csv');
    const args = [name, ...(fixed ? ['-tf'] : []), ...r.pick(SWITCH_SETS)];
    const dir = S.nativeFolder(record, name, data);
    const native = S.runNative(record, dir, args);
    const inPage = await S.runInPage(page, { record, args, dataName: name, dataBytes: data });
    S.assertSameRun(native, inPage, 'seed ' + seed + ' file ' + i + ': ' + record + ' ' + args.join(' ') + ' (kept in ' + dir + ')');
    fs.rmSync(dir, { recursive: true });
  }
  assert.deepEqual(S.foreignRequests(requests), []);
});

test('a file of several of the reader\'s pieces gives the native answers, and its lines read right', async () => {
  // Clean lines with a broken one across each 16 MiB boundary of the
  // page's reader, and a last line without its line end.
  const sampleLines = fs.readFileSync(path.join(S.nativeBuild, 'data', 'samples', 'contract_sample.csv'), 'latin1').split('\n');
  const clean = sampleLines[0] + '\n';   // passes every rule
  const broken = sampleLines[2] + '\n';  // STAFFID check digit wrong (29024)
  const PIECE = 16 << 20;
  const parts = [];
  const brokenLines = [];
  let bytes = 0;
  let lines = 0;
  for (const boundary of [PIECE, 2 * PIECE]) {
    const before = Math.floor((boundary - bytes) / clean.length);
    parts.push([clean, before], [broken, 1]);
    bytes += before * clean.length;
    lines += before + 1;
    assert.ok(bytes < boundary && bytes + broken.length > boundary, 'line ' + lines + ' crosses ' + boundary);
    brokenLines.push(lines);
    bytes += broken.length;
  }
  parts.push([clean, 1000], [clean.trimEnd(), 1]);
  const name = 'large.csv';
  const args = [name, '-x'];
  const dir = S.nativeFolder('71040', name, S.partsBytes(parts));
  const native = S.runNative('71040', dir, args);
  fs.rmSync(dir, { recursive: true });
  const inPage = await S.runInPage(page, { record: '71040', args, dataName: name, dataParts: parts });
  S.assertSameRun(native, inPage, 'a file of ' + bytes + ' bytes and more');
  assert.match(native.files['71040.err'].toString('latin1'), new RegExp('^0*' + brokenLines[1] + ' .* 029024 ', 'm'));

  // The line view reads through the same pieces: the lines on both sides
  // of each boundary, then an earlier one again, each from where it starts.
  const offsetOf = (n) => {
    let offset = 0;
    for (const [text, times] of parts) {
      if (n <= times) return offset + (n - 1) * text.length;
      offset += times * text.length;
      n -= times;
    }
    return offset;
  };
  const got = await page.evaluate(async (parts, offsets) => {
    const latin1 = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
    const file = new File(parts.flatMap(([text, times]) => new Array(times).fill(latin1(text))), 'large.csv');
    const out = [];
    for (const at of offsets) out.push((await window.varnPage.runner.line('71040', file, at, 1)).text);
    return out;
  }, parts, [brokenLines[0] - 1, brokenLines[0], brokenLines[0] + 1, brokenLines[1], lines + 1001, 1].map(offsetOf));
  assert.deepEqual(got, [clean, broken, clean, broken, clean, clean].map((t) => t.trimEnd()));
});
