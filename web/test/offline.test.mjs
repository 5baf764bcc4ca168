// Offline: once loaded, the page works with its server stopped, both
// records and every view; a new build on the server replaces the kept one
// on the next load.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import * as S from './support.mjs';

let browser;
let server;
let page;
let url;
const copies = [];

after(async () => {
  await browser?.close();
  await server?.close();
  for (const dir of copies) fs.rmSync(dir, { recursive: true, force: true });
});

async function showTab(id) {
  await page.click('#' + id);
  await page.waitForFunction((id) => document.getElementById(id).getAttribute('aria-selected') === 'true', {}, id);
}

// The page's folder copied, with another build id.
function nextBuild(id) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'varn-next-build-'));
  copies.push(dir);
  fs.cpSync(S.pageDir, dir, { recursive: true });
  const old = /<meta name="varn-build" content="([^"]+)">/.exec(fs.readFileSync(path.join(dir, 'index.html'), 'utf8'))[1];
  for (const f of ['index.html', 'sw.js']) {
    const file = path.join(dir, f);
    fs.writeFileSync(file, fs.readFileSync(file, 'utf8').replaceAll(old, id));
  }
  return { dir, old };
}

async function runSample(button, record, errors) {
  await page.click('[data-sample="' + button + '"]');
  await page.waitForFunction((name) => document.getElementById('fileinfo').textContent.startsWith(name + ','), {}, button);
  assert.equal(await page.$eval('#record', (e) => e.value), record);
  assert.equal((await S.validateInPage(page)).ended, 'done', button);
  assert.equal((await S.shownTotals(page)).Errors, String(errors), button);
}

test('with the server stopped after the first load, both records run and every view works', async () => {
  server = await S.serve();
  const port = new URL(server.url).port;
  url = server.url;
  browser = await S.launch();
  ({ page } = await S.openPage(browser, url));
  // The service worker has kept the page once it controls it.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
  await server.close();
  server = null;

  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => window.varnPage !== undefined);
  await runSample('contract_sample.csv', '71040', 10);
  await page.click('#ebody .erow[data-position="2"]');
  await page.waitForFunction(() => document.getElementById('linetext').textContent.includes('000.0'));
  for (const tab of ['rtab-chart', 'rtab-console', 'rtab-files']) await showTab(tab);
  assert.equal(await page.$$eval('#chart li', (l) => l.length), 10);
  await showTab('rtab-errors');
  await runSample('person_sample.csv', '71030', 11);
  await showTab('tab-rules');
  for (const [record, rules] of [['71040', 84], ['71030', 48]]) {
    await page.select('#rules-record', record);
    await page.waitForFunction((n, record) => document.getElementById('rules-info').textContent.startsWith(n + ' of ' + n + ' rules of ' + record),
      {}, rules, record);
  }
  await showTab('tab-run');
  assert.equal(await page.$eval('#storagemessage', (e) => e.hidden), true);
  // The same page served again, for the next test.
  server = await S.serve(S.pageDir, Number(port));
});

test('a new build replaces the kept one on the next load', async () => {
  const { dir, old } = nextBuild('next-build-for-test');
  assert.equal(await page.$eval('#build', (e) => e.textContent), old);
  await server.close();
  server = await S.serve(dir, Number(new URL(url).port));
  await page.reload({ waitUntil: 'load' });
  // The new service worker takes over, and the page loads itself again.
  await page.waitForFunction(() => document.getElementById('build')?.textContent === 'next-build-for-test', { timeout: 30000 });
  await page.waitForFunction(() => window.varnPage !== undefined);
  const caches = await page.evaluate(() => window.caches.keys());
  assert.deepEqual(caches, ['varn-page-next-build-for-test']);
  await runSample('contract_sample.csv', '71040', 10);
});
