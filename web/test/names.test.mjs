// A data file named like a file of the working folder: one folder cannot
// hold two files of one name, so the page refuses the run and says which
// name collides and what to do, where the console program would misread or
// overwrite a file.  Where no second file of that name stands in the
// folder, the page gives the native answer; so it does where the program
// itself refuses a file named both as input and output.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import * as S from './support.mjs';

let page;
let requests;
const samples = path.join(S.nativeBuild, 'data', 'samples');
const sample = fs.readFileSync(path.join(samples, 'contract_sample.csv'));

S.openPageForTests((opened) => {
  ({ page, requests } = opened);
  fs.mkdirSync(S.shotsDir, { recursive: true });
});

const READS = /^The data file is named (\S+), as the (.+) that the program reads from its working folder.*Rename the data file \(for example to data_\1\) and pick it again\.$/;

test('a data file named as a file of the working folder is refused, saying which name and what to do', async () => {
  const own = { '71040va.csv': fs.readFileSync(path.join(S.nativeBuild, 'data', '71040va.csv')) };
  for (const [name, args, extra, want, role] of [
    ['postcode.csv', [], {}, READS, 'postcode list'],
    ['subjcode.csv', [], {}, READS, 'SUBJCODE list'],
    ['71040rl.csv', [], {}, READS, 'rule text file'],          // read only in database mode, but there
    ['71040va.csv', [], { own }, READS, 'valid-entries file'], // the user's own file stands there
  ]) {
    const what = name + ' ' + args.join(' ');
    const got = await S.runInPage(page, { record: '71040', args: [name, ...args], dataName: name, dataBytes: sample, ...extra });
    assert.ok(got.refused, what + ': not refused');
    const m = want.exec(got.refused);
    assert.ok(m, what + ': ' + got.refused);
    assert.equal(m[1], name, what);
    if (role) assert.equal(m[2], role, what);
  }
  // The worker is ready for the next run at once.
  const good = await S.runInPage(page, { record: '71040', args: ['good.csv'], dataName: 'good.csv', dataBytes: sample });
  assert.equal(good.status, 0);
});

test('a data file whose name no other file of the folder has gives the native answer', async () => {
  for (const [name, args, leaveOut] of [
    ['71040.bin', ['-x'], ['71040.bin']],   // the bundled store left out: the data file is read as the store
    ['71030.err', ['-x'], []],              // the other record's error file
    ['POSTCODE.CSV', [], []],
    // Named as an output of the run: the program refuses it before it
    // writes anything ("Can't use %s for both input and output").
    ['71040.err', ['-x'], []],
    ['71040.INF', [], []],
    ['71140.err', ['-g6'], []],
    ['00000042.ERRORS', ['-f42', '-odb.txt'], []],
    ['out.db', ['-f1', '-oout.db'], []],
    ['data.csv', ['-f1', '-opostcode.csv'], []],
    ['0012_040.ctl', ['-c'], []],           // the control file of the sample's institution
  ]) {
    const dir = S.nativeFolder('71040', name, sample, { leaveOut });
    const native = S.runNative('71040', dir, [name, ...args]);
    fs.rmSync(dir, { recursive: true });
    const inPage = await S.runInPage(page, { record: '71040', args: [name, ...args], dataName: name, dataBytes: sample, leaveOut });
    S.assertSameRun(native, inPage, name);
  }
});

test('the page shows the refusal in place of results', async () => {
  await page.evaluate((bytes) => {
    window.varnPage.takeDataFile(new File([Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0))], 'postcode.csv'));
  }, sample.toString('base64'));
  await page.waitForFunction(() => document.getElementById('fileinfo').textContent.startsWith('postcode.csv,'));
  const { run, ended } = await S.validateInPage(page);
  assert.equal(ended, 'not run');
  assert.match(await page.$eval('#runmessage', (e) => e.textContent), READS);
  assert.equal(await page.$eval('#progresstext', (e) => e.textContent), 'Run ' + run + ': not run');
  assert.equal(await page.$eval('#results', (e) => e.hidden), true);
  await page.screenshot({ path: path.join(S.shotsDir, 'refused-1280x800.png') });

  await page.click('[data-sample="contract_sample.csv"]');
  await page.waitForFunction(() => document.getElementById('fileinfo').textContent.startsWith('contract_sample.csv,'));
  assert.equal((await S.validateInPage(page)).ended, 'done');
  assert.equal(await page.$eval('#runmessage', (e) => e.hidden), true);
  assert.deepEqual(S.foreignRequests(requests), []);
});
