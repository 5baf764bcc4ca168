// The page's CSV, the command line it builds and what it guesses from a
// first line with the record references the build wrote (no browser).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { buildArgs, commandLine, guessFromFirstLine } from '../commandline.js';
import { csvValue, toCsv } from '../results.js';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const pageDir = path.resolve(repo, process.env.WEB_OUT || 'out/web');

test('CSV values are quoted as RFC 4180 asks', () => {
  for (const [value, want] of [
    ['000.0', '000.0'], ['a,b', '"a,b"'], ['say "x"', '"say ""x"""'], ['two\nlines', '"two\nlines"'],
    ['cr\r', '"cr\r"'], ['', ''], [29035, '29035'], [' lead', ' lead'],
  ]) assert.equal(csvValue(value), want, JSON.stringify(value));
  const csv = toCsv([{ line: 1, STAFFID: 'A', field: 'F', rule: 2, severity: 9, short_text: 'x,y', message: '"m"', data: '' }]);
  assert.equal(csv, 'line,STAFFID,field,rule,severity,short_text,message,data\r\n1,A,F,2,9,"x,y","""m""",\r\n');
});

test('the command line of the choices', () => {
  const base = { dataFileName: 'my data.csv', inputType: 'c', explain: true, warningLevel: '10', errorLimit: '1000' };
  const cases = [
    [{}, ['my data.csv', '-x']],
    [{ inputType: 'f', explain: false, warningLevel: '0', errorLimit: '0', country: '3', allowStructure: true },
      ['my data.csv', '-tf', '-w0', '-e0', '-g3', '-y']],
    [{ inputType: 't', skipFields: '9, 22 x', onlyMarked: true, ignoreRules: '29035', layout: 'r' },
      ['my data.csv', '-tt', '-x', '-r', '-i9', '-i22', '-ix', '-n', '-j29035']],
    [{ database: true, batch: '42' }, ['my data.csv', '-x', '-f42', '-o00000042.DB']],
    [{ database: true, batch: '7', databaseOutput: 'out.db' }, ['my data.csv', '-x', '-f7', '-oout.db']],
  ];
  for (const [change, want] of cases) assert.deepEqual(buildArgs({ ...base, ...change }), want, JSON.stringify(change));
  assert.equal(commandLine('71040', ['my data.csv', '-x', "it's"]), '71040 "my data.csv" -x "it\'s"');
});

test('record and input type from the first line, only when certain', () => {
  const references = Object.fromEntries(['71040', '71030'].map((r) =>
    [r, JSON.parse(fs.readFileSync(path.join(pageDir, 'data', r + '.json'), 'utf8'))]));
  const contract = '71040' + 'x'.repeat(121);
  for (const [line, record, inputType] of [
    ['71040,0012,A', '71040', 'c'], ['71140,0012', '71040', 'c'], ['"71940","0012"', '71040', 'c'],
    ['71030,0012', '71030', 'c'], ['71040\t0012', '71040', 't'], [contract + '\r\n', '71040', 'f'],
    ['71030' + 'x'.repeat(83), '71030', 'f'], ['71040' + 'x'.repeat(100), '71040', null],
    ['71050,1', null, 'c'], ['', null, null], ['\x00\xff', null, null],
  ]) assert.deepEqual(guessFromFirstLine(line, references), { record, inputType }, JSON.stringify(line));
});
