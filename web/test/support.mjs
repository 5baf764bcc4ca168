// What the browser tests share: a static server on the loopback address,
// headless Chromium (the system's, never a downloaded one), the native
// programs and their working folders.
import { spawnSync, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { after, before } from 'node:test';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '../..');
export const pageDir = path.resolve(repo, process.env.WEB_OUT || 'out/web');
export const nativeBuild = path.resolve(repo, process.env.NATIVE_BUILD || 'build');
export const webBuild = path.resolve(repo, process.env.WEB_BUILD || 'build-web');
export const shotsDir = path.resolve(repo, process.env.WEB_SHOTS || 'out/web-screenshots');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.json': 'application/json', '.csv': 'text/plain',
  '.txt': 'text/plain', '.bin': 'application/octet-stream', '.png': 'image/png',
  '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
};

// The record reference the served page reads (written by the record
// reference tool when the page is built).
export function servedReference(record, root = pageDir) {
  return JSON.parse(fs.readFileSync(path.join(root, 'data', record + '.json'), 'utf8'));
}

// What the tests put beside the page: axe-core (from web/node_modules, as
// package-lock.json pins it), served from the page's own host so that the
// page's content security policy lets it run.
export const AXE_URL = '__tests/axe.min.js';
const TEST_FILES = { ['/' + AXE_URL]: path.resolve(here, '../node_modules/axe-core/axe.min.js') };

// Serves `root` on 127.0.0.1 at a free port (`port`: that one).  Resolves
// to {url, close}.
export function serve(root = pageDir, port = 0) {
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    const file = TEST_FILES[rel] || path.join(root, rel.endsWith('/') ? rel + 'index.html' : rel);
    if ((!TEST_FILES[rel] && !file.startsWith(root + path.sep)) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(port, '127.0.0.1', () => {
      resolve({
        url: 'http://127.0.0.1:' + server.address().port + '/',
        close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
      });
    });
  });
}

// The system's Chromium: CHROMIUM if set, else the first on PATH.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const r = spawnSync('sh', ['-c', 'command -v ' + name], { encoding: 'utf8' });
    if (r.status === 0 && r.stdout.trim()) return r.stdout.trim();
  }
  throw new Error('no Chromium on PATH (apt-get install -y chromium, or set CHROMIUM)');
}

// Headless Chromium with the flags this closed network needs and a new,
// empty profile.
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'varn-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--user-data-dir=' + profile,
  ];
  // The sandbox cannot start as root (CI runs as root).
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, args, defaultViewport: { width: 1280, height: 800 },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A page of the served folder that records every request it, and its
// workers, make: the test fails any request that leaves 127.0.0.1.
export async function openPage(browser, url) {
  const page = await browser.newPage();
  const requests = [];
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  cdp.on('Network.requestWillBeSent', (e) => requests.push(e.request.url));
  await cdp.send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: false, flatten: true });
  page.on('request', (r) => requests.push(r.url()));
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.varnPage !== undefined);
  return { page, requests, errors, cdp };
}

// For the tests of one file: before the first, the page served and opened
// in a fresh browser and handed to `opened` (openPage's answer and the
// browser), which may set up more; after the last, the browser and the
// server closed.
export function openPageForTests(opened) {
  let server;
  let browser;
  before(async () => {
    server = await serve();
    browser = await launch();
    await opened({ browser, ...(await openPage(browser, server.url)) });
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });
}

// Requests that went anywhere but the served folder on the loopback address
// (blob: and data: URLs never leave the page).
export function foreignRequests(requests) {
  return requests.filter((u) => !/^(http:\/\/127\.0\.0\.1:\d+\/|blob:|data:)/.test(u));
}

// A working folder laid out as a user has it: the lookup files of the
// native build beside the data file, minus `leaveOut`, plus `own` files.
export function nativeFolder(record, dataName, dataBytes, { own = {}, leaveOut = [] } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'varn-native-'));
  for (const name of [record + 'va.csv', 'subjcode.csv', 'postcode.csv', record + '.bin', record + 'rl.csv']) {
    if (!leaveOut.includes(name)) fs.copyFileSync(path.join(nativeBuild, 'data', name), path.join(dir, name));
  }
  for (const [name, bytes] of Object.entries(own)) fs.writeFileSync(path.join(dir, name), bytes);
  if (dataName !== null) fs.writeFileSync(path.join(dir, dataName), dataBytes);
  return dir;
}

// Runs the native program in a working folder with the given arguments
// (argv[0] = the record number, as the page names it).  Returns {status,
// stdout, stderr, files: {name: Buffer}} with the files the run wrote.
export function runNative(record, dir, args) {
  const before = new Set(fs.readdirSync(dir));
  const r = spawnSync('bash', ['-c', 'exec -a "$0" "$@"', record, path.join(nativeBuild, record), ...args],
    { cwd: dir, maxBuffer: 1 << 30 });
  const files = {};
  for (const name of fs.readdirSync(dir)) {
    if (!before.has(name)) files[name] = fs.readFileSync(path.join(dir, name));
  }
  return { status: r.status, stdout: r.stdout, stderr: r.stderr, files };
}

// The status file without the keys that depend on the clock, or the
// console output without its line of the time taken.
export function withoutClock(bytes) {
  return Buffer.from(bytes).toString('latin1')
    .replace(/^(SecondsElapsed|SecondsPerRecord)=.*$/gm, '$1=')
    .replace(/^\d+ seconds elapsed\. \d+ records\/second\.$/gm, '- seconds elapsed. - records/second.');
}

export function nativeProgramsBuilt() {
  return fs.existsSync(path.join(nativeBuild, '71040')) && fs.existsSync(path.join(nativeBuild, '71030'));
}

export function pageBuilt() {
  return fs.existsSync(path.join(pageDir, 'index.html')) && fs.existsSync(path.join(pageDir, '71040.wasm'));
}

export function git(...args) {
  return execFileSync('git', args, { cwd: repo, encoding: 'utf8' });
}

// The bytes of a data file given as parts [[text, times], ...]: each text
// (Latin-1) written that many times over.
export function partsBytes(parts) {
  return Buffer.from(parts.map(([text, times]) => text.repeat(times)).join(''), 'latin1');
}

// Runs a validator in the page through its worker, as the Validate button
// does, with a data file made from `dataBytes` (or, for a large file, in
// the page from `dataParts`, as partsBytes makes it) and own lookup files
// made from the bytes of `own`.  Returns what runNative returns, the bytes
// as Buffers, or {refused: message} when the page refuses the run.
export async function runInPage(page, { record, args, dataName, dataBytes, dataParts, own = {}, leaveOut = [] }) {
  const b64 = (b) => Buffer.from(b).toString('base64');
  const ownB64 = Object.fromEntries(Object.entries(own).map(([k, v]) => [k, b64(v)]));
  const out = await page.evaluate(async (record, args, dataName, data, dataParts, own, leaveOut) => {
    const bytes = (s) => Uint8Array.from(atob(s), (c) => c.charCodeAt(0));
    const toB64 = (u8) => {
      let s = '';
      for (let i = 0; i < u8.length; i += 0x8000) s += String.fromCharCode.apply(null, u8.subarray(i, i + 0x8000));
      return btoa(s);
    };
    const latin1 = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
    const file = dataName === null ? null
      : new File(dataParts ? dataParts.flatMap(([text, times]) => new Array(times).fill(latin1(text))) : [bytes(data)], dataName);
    const ownFiles = Object.fromEntries(Object.entries(own).map(([k, v]) => [k, new File([bytes(v)], k)]));
    let r;
    try {
      r = await window.varnPage.runner.run({ record, args, dataFile: file, ownFiles, leaveOut });
    } catch (e) {
      if (e.refused) return { refused: e.message };
      throw e;
    }
    // Every output as the run left it in the browser's storage.
    const stored = async (s) => toB64(new Uint8Array(await (await (await r.folder.getFileHandle(s.store)).getFile()).arrayBuffer()));
    const files = {};
    for (const f of r.files) files[f.name] = await stored(f);
    return { status: r.status, stdout: await stored(r.stdout), stderr: await stored(r.stderr), files };
  }, record, args, dataName, dataName === null || dataParts ? '' : b64(dataBytes), dataParts || null, ownB64, leaveOut);
  if ('refused' in out) return out;
  const buf = (s) => Buffer.from(s, 'base64');
  return {
    status: out.status,
    stdout: buf(out.stdout),
    stderr: buf(out.stderr),
    files: Object.fromEntries(Object.entries(out.files).map(([k, v]) => [k, buf(v)])),
  };
}

// The page's run and the native run wrote the same: exit status, the same
// files with the same bytes, standard output and standard error (the time
// the run took aside).
export function assertSameRun(native, inPage, what) {
  assert.equal(inPage.refused, undefined, what + ': refused');
  assert.equal(inPage.status & 255, native.status & 255, what + ': exit status');
  assert.deepEqual(Object.keys(inPage.files).sort(), Object.keys(native.files).sort(), what + ': files written');
  for (const [name, bytes] of Object.entries(native.files)) {
    if (name.toUpperCase().endsWith('.INF')) {
      assert.equal(withoutClock(inPage.files[name]), withoutClock(bytes), what + ': ' + name);
    } else {
      assert.ok(bytes.equals(inPage.files[name]), what + ': ' + name + ' differs');
    }
  }
  assert.equal(withoutClock(inPage.stdout), withoutClock(native.stdout), what + ': standard output');
  assert.ok(native.stderr.equals(inPage.stderr), what + ': standard error differs');
}

// ------------------------------------------------------------ the page as a user drives it

// Picks a data file through the page's file control and waits until the
// page has taken it (its name and size shown).
export async function pickFile(page, file) {
  // (A file control that holds the file already would not tell the page.)
  await page.$eval('#datafile', (e) => { e.value = ''; });
  const input = await page.$('#datafile');
  await input.uploadFile(file);
  await page.waitForFunction((name) => document.getElementById('fileinfo').textContent.startsWith(name + ','),
    {}, path.basename(file));
}

// The run number the page gives the run it has just started ("Run N: ...").
async function startedRun(page) {
  const text = await page.$eval('#progresstext', (e) => e.textContent);
  const m = /^Run (\d+)/.exec(text);
  if (!m) throw new Error('no run started: ' + JSON.stringify(text));
  return Number(m[1]);
}

// Waits until run n has ended as the page shows it: 'done' (its results
// stand on the page, every row in sight read), 'failed', 'not run' or
// 'cancelled'.  Answers how it ended.
export async function runEnded(page, n, timeout = 120000) {
  await page.waitForFunction((n) => {
    const text = document.getElementById('progresstext').textContent;
    if (!text.startsWith('Run ' + n + ':') && !text.startsWith('Run ' + n + ' ')) return false;
    if (document.getElementById('run').disabled) return false;
    if (text === 'Run ' + n + ': done') {
      const results = document.getElementById('results');
      return results.dataset.run === String(n) && !results.hidden &&
        !document.querySelector('#ebody .erow.pending');
    }
    return /: (failed|not run)$| cancelled:/.test(text);
  }, { timeout, polling: 50 }, n);
  const text = await page.$eval('#progresstext', (e) => e.textContent);
  return text.endsWith(': done') ? 'done' : text.endsWith(': failed') ? 'failed' : text.endsWith(': not run') ? 'not run' : 'cancelled';
}

// Clicks Validate and waits for the end of the run it starts; answers
// {run, ended}.
export async function validateInPage(page, timeout) {
  await page.click('#run');
  const run = await startedRun(page);
  return { run, ended: await runEnded(page, run, timeout) };
}

// The totals as the page shows them: {term: text}, and the outcome.
export async function shownTotals(page) {
  return page.evaluate(() => ({
    outcome: document.getElementById('outcome').textContent,
    ...Object.fromEntries([...document.querySelectorAll('#totals dt')].map((dt) => [dt.textContent, dt.nextElementSibling.textContent])),
  }));
}

// The rows of the error table in sight, each as its cells' texts by column
// ({line, staffid, name, rule, severity, text, message, data, position}).
export async function shownRows(page) {
  return page.$$eval('#ebody .erow', (rows) => rows
    .map((r) => {
      const cell = (k) => r.querySelector('.c-' + k).textContent;
      return {
        position: Number(r.dataset.position), line: cell('line'), staffid: cell('staffid'), name: cell('name'),
        rule: cell('rule'), severity: cell('severity'), text: cell('text'), message: cell('message'), data: cell('data'),
        kind: ['error', 'warning', 'structure'].find((k) => r.classList.contains(k)) || '',
      };
    })
    .sort((a, b) => a.position - b.position));
}

// Waits until the table shows `count` rows in all ("N of M rows").
export async function tableCount(page, count, total) {
  const want = Number(count).toLocaleString('en') + ' of ' + Number(total ?? count).toLocaleString('en') + ' rows';
  await page.waitForFunction((want) => document.getElementById('rowcount').textContent === want &&
    !document.querySelector('#ebody .erow.pending'), { polling: 50 }, want);
}

// Downloads of a browser: each saved under its guid in a folder of its
// own, said complete by an event, so that no two downloads of one name
// meet and no file is read half written.
export async function downloadsOf(browser) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varn-downloads-'));
  const session = await browser.target().createCDPSession();
  const names = new Map();
  const waiting = new Map();   // suggested name -> resolve
  await session.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: folder, eventsEnabled: true });
  session.on('Browser.downloadWillBegin', (e) => names.set(e.guid, e.suggestedFilename));
  session.on('Browser.downloadProgress', (e) => {
    if (process.env.DEBUG_DOWNLOADS && e.state !== 'inProgress') console.error('download', e.state, names.get(e.guid));
    if (e.state !== 'completed') return;
    const done = waiting.get(names.get(e.guid));
    if (done) done(path.join(folder, e.guid));
  });
  return {
    folder,
    // Runs `click` and answers the path of the file it downloads under `name`.
    async via(click, name, timeout = 60000) {
      let timer;
      const saved = new Promise((resolve, reject) => {
        waiting.set(name, resolve);
        timer = setTimeout(() => reject(new Error('no download of ' + name)), timeout);
      });
      try {
        await click();
        return await saved;
      } finally {
        clearTimeout(timer);
        waiting.delete(name);
      }
    },
    remove() { fs.rmSync(folder, { recursive: true, force: true }); },
  };
}

// Whether two files hold the same bytes (read in pieces: they may be large).
export function sameFile(a, b) {
  const size = fs.statSync(a).size;
  if (size !== fs.statSync(b).size) return false;
  const fa = fs.openSync(a, 'r');
  const fb = fs.openSync(b, 'r');
  try {
    const ba = Buffer.alloc(1 << 20);
    const bb = Buffer.alloc(1 << 20);
    for (let at = 0; at < size;) {
      const n = fs.readSync(fa, ba, 0, ba.length, at);
      fs.readSync(fb, bb, 0, n, at);
      if (ba.compare(bb, 0, n, 0, n) !== 0) return false;
      at += n;
    }
    return true;
  } finally {
    fs.closeSync(fa);
    fs.closeSync(fb);
  }
}

// The violations axe-core finds in the page as it stands (every WCAG 2.x
// A and AA rule and the best practices), each as "rule (impact): the
// elements".
export async function axeViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ url: AXE_URL });
  const found = await page.evaluate(async () => {
    const r = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'] },
    });
    return r.violations.map((v) => v.id + ' (' + v.impact + '): ' + v.nodes.map((n) => n.target.join(' ')).join(', '));
  });
  return found;
}
