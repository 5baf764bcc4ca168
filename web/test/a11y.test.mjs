// Accessibility: axe-core finds no violation at any step of a run (the
// form, its More part, a run's results in every view with a line open, a
// refused choice, a failed run, the Rules view, a 390 px window), and a
// whole run works from the keyboard alone, with a visible focus at every
// stop and the progress and the results said in the live region.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';
import * as S from './support.mjs';

let page;
let browser;
const samples = path.join(S.nativeBuild, 'data', 'samples');

S.openPageForTests((opened) => ({ page, browser } = opened));

async function noViolations(step) {
  assert.deepEqual(await S.axeViolations(page), [], step);
}

async function showTab(id) {
  await page.click('#' + id);
  await page.waitForFunction((id) => document.getElementById(id).getAttribute('aria-selected') === 'true', {}, id);
}

test('axe-core finds no violation at any step', async () => {
  await noViolations('the form');
  await page.evaluate(() => { document.getElementById('more').open = true; });
  await noViolations('the form with More open');
  await S.pickFile(page, path.join(samples, 'contract_sample.csv'));
  assert.equal((await S.validateInPage(page)).ended, 'done');
  await noViolations('the results');
  await page.click('#ebody .erow[data-position="2"]');
  await page.waitForFunction(() => document.getElementById('linetext').textContent !== '');
  await noViolations('a line open');
  await page.select('#f-rule', '29063');
  await S.tableCount(page, 1, 10);
  await noViolations('a filtered table');
  await page.select('#f-severity', 'warning');
  await S.tableCount(page, 0, 10);
  await noViolations('an empty table');
  await page.select('#f-severity', '');
  await page.select('#f-rule', '');
  for (const tab of ['rtab-chart', 'rtab-console', 'rtab-files']) {
    await showTab(tab);
    await noViolations('the results, ' + tab);
  }
  await showTab('rtab-errors');
  await page.click('#database');
  await page.type('#dboutput', '../x.db');
  await noViolations('a refused choice');
  await page.$eval('#dboutput', (e) => { e.value = ''; });
  await page.click('#database');
  await page.click('#leave-subjcode');
  assert.equal((await S.validateInPage(page)).ended, 'done');
  await noViolations('a run that did not start');
  await page.click('#leave-subjcode');
  await page.evaluate(() => window.varnPage.takeDataFile(new File(['x'], 'postcode.csv')));
  await page.waitForFunction(() => document.getElementById('fileinfo').textContent.startsWith('postcode.csv,'));
  assert.equal((await S.validateInPage(page)).ended, 'not run');
  await noViolations('a refused run');
  await showTab('tab-rules');
  await page.waitForFunction(() => document.querySelectorAll('#rules tbody tr').length > 0);
  await noViolations('the Rules view');
  await showTab('tab-run');
  await page.setViewport({ width: 390, height: 844 });
  await S.pickFile(page, path.join(samples, 'contract_sample.csv'));
  assert.equal((await S.validateInPage(page)).ended, 'done');
  await noViolations('the results at 390 px');
  await page.setViewport({ width: 1280, height: 800 });
});

// Presses Tab until the focus is on the element `selector` finds (at most
// `limit` times); answers whether each stop on the way showed a focus ring.
async function tabTo(selector, limit = 80) {
  const unringed = [];
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press('Tab');
    const stop = await page.evaluate((selector) => {
      const el = document.activeElement;
      const style = getComputedStyle(el);
      const ring = el.matches(':focus-visible') && (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0);
      return { here: el.matches(selector), ring, what: el.id || el.tagName + '.' + el.className };
    }, selector);
    if (!stop.ring) unringed.push(stop.what);
    if (stop.here) return unringed;
  }
  throw new Error('Tab never reached ' + selector);
}

test('a whole run from the keyboard alone, with visible focus and the live region told', async () => {
  await page.goto(page.url(), { waitUntil: 'load' });
  await page.waitForFunction(() => window.varnPage !== undefined);
  const rings = [];
  rings.push(...await tabTo('#datafile'));
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.keyboard.press('Space')]);
  await chooser.accept([path.join(samples, 'contract_sample.csv')]);
  await page.waitForFunction(() => document.getElementById('fileinfo').textContent.startsWith('contract_sample.csv,'));
  rings.push(...await tabTo('#run'));
  await page.keyboard.press('Enter');
  const run = Number(/^Run (\d+)/.exec(await page.$eval('#progresstext', (e) => e.textContent))[1]);
  assert.equal(await S.runEnded(page, run), 'done');
  // The focus is on the outcome, and the live region says it.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'outcome');
  await page.waitForFunction((run) => document.getElementById('announce').textContent.startsWith('Run ' + run + ' done. '), {}, run);
  assert.equal(await page.$eval('#announce', (e) => e.textContent),
    'Run ' + run + ' done. 10 errors on 9 lines: the file would be rejected.');
  // On to the table: the arrow keys choose a row, and its line opens.
  rings.push(...await tabTo('#etable'));
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await page.waitForFunction(() => document.getElementById('lineview-title').textContent.startsWith('Line 6, field 1 RECID'));
  assert.equal(await page.$eval('#etable', (g) => g.getAttribute('aria-activedescendant')), 'erow-1');
  await page.keyboard.press('End');
  await page.waitForFunction(() => document.getElementById('lineview-title').textContent.startsWith('Line 27, field 23 ENDCON'));
  // The Files tab, and a download, from the keyboard.
  await page.focus('#rtab-errors');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.$eval('#rtab-files', (t) => t.getAttribute('aria-selected')), 'true');
  const downloads = await S.downloadsOf(browser);
  try {
    rings.push(...await tabTo('#files [data-file="71040.err"]'));
    const saved = await downloads.via(() => page.keyboard.press('Enter'), '71040.err');
    assert.ok(saved);
  } finally {
    downloads.remove();
  }
  assert.deepEqual(rings, [], 'every stop shows where the focus is');
});
