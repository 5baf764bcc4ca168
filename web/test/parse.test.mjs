// The page's exports, the command line it builds and refuses, the outcome
// of a run in words, the time left, and what it guesses from a first line
// with the record references the build wrote (no browser).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { buildArgs, choiceProblem, commandLine, guessFromFirstLine } from '../commandline.js';
import { CSV_HEAD, csvLine, csvValue, exportRecord } from '../export-format.js';
import { outcome, timeLeft } from '../results.js';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const pageDir = path.resolve(repo, process.env.WEB_OUT || 'out/web');

test('CSV values are quoted as RFC 4180 asks, after a byte order mark', () => {
  for (const [value, want] of [
    ['000.0', '000.0'], ['a,b', '"a,b"'], ['say "x"', '"say ""x"""'], ['two\nlines', '"two\nlines"'],
    ['cr\r', '"cr\r"'], ['', ''], [29035, '29035'], [' lead', ' lead'],
  ]) assert.equal(csvValue(value), want, JSON.stringify(value));
  const row = { line: 1, staffid: 'A', field: 3, name: 'F', rule: 2, severity: 9, text: 'x,y', message: '"m"', data: '\x85' };
  assert.equal(CSV_HEAD + csvLine(exportRecord(row)),
    '\ufeffline,STAFFID,field_number,field,rule,severity,short_text,message,data\r\n1,A,3,F,2,9,"x,y","""m""",\x85\r\n');
});

test('the command line of the choices, and the choices the page does not run', () => {
  const base = { dataFileName: 'my data.csv', inputType: 'c', explain: true, warningLevel: '10', errorLimit: '1000' };
  const cases = [
    [{}, ['my data.csv', '-x']],
    [{ inputType: 'f', explain: false, warningLevel: '0', errorLimit: '0', country: '3', allowStructure: true },
      ['my data.csv', '-tf', '-w0', '-e0', '-g3', '-y']],
    [{ inputType: 't', skipFields: '9, 22 x', onlyMarked: true, ignoreRules: '29035', layout: 'r' },
      ['my data.csv', '-tt', '-x', '-r', '-i9', '-i22', '-ix', '-n', '-j29035']],
    [{ database: true, batch: '42' }, ['my data.csv', '-x', '-f42', '-o00000042.DB']],
    [{ database: true, batch: '7', databaseOutput: 'out.db' }, ['my data.csv', '-x', '-f7', '-oout.db']],
    [{ verbose: true, layout: 'h' }, ['my data.csv', '-x', '-h', '-v']],
  ];
  for (const [change, want] of cases) assert.deepEqual(buildArgs({ ...base, ...change }), want, JSON.stringify(change));
  assert.equal(commandLine('71040', ['my data.csv', '-x', "it's"]), '71040 "my data.csv" -x "it\'s"');
  for (const [change, problem] of [
    [{}, ''], [{ dataFileName: '-x.csv' }, /^The data file's name, -x\.csv, starts with "-"/],
    [{ database: true, databaseOutput: '../x.db' }, /^The database output file \(-o\) \.\.\/x\.db names a file outside/],
    [{ database: true, databaseOutput: 'sub\\x.db' }, /names a file outside/],
    [{ database: true, databaseOutput: '..' }, /names a file outside/],
    [{ database: false, databaseOutput: '../x.db' }, ''], [{ database: true, databaseOutput: 'x.db' }, ''],
  ]) {
    const got = choiceProblem({ ...base, ...change });
    if (problem === '') assert.equal(got, '', JSON.stringify(change));
    else assert.match(got, problem, JSON.stringify(change));
  }
});

test('the outcome in words, from the totals and the rows', () => {
  const totals = (t) => ({ status: 0, lines: 30, errors: 0, warnings: 0, stopped_at_limit: 0, data_structure_error: 0,
    internal_error: 0, internal_error_name: '', message: '', ...t });
  const rows = (r) => ({ errorLines: 0, structure: 0, firstStructureLine: 0, ...r });
  for (const [t, r, y, want] of [
    [{ status: 1 }, {}, false, 'No errors: the file would be accepted'],
    [{ status: 1, warnings: 1 }, {}, false, 'No errors, 1 warning: the file would be accepted'],
    [{ status: 1, warnings: 1200 }, {}, false, 'No errors, 1,200 warnings: the file would be accepted'],
    [{ errors: 48 }, { errorLines: 30 }, false, '48 errors on 30 lines: the file would be rejected'],
    [{ errors: 1 }, { errorLines: 1 }, false, '1 error on 1 line: the file would be rejected'],
    [{ errors: 1000, stopped_at_limit: 1 }, { errorLines: 400 }, false,
      '1,000 errors on 400 lines: the file would be rejected; the run stopped at the error limit (-e)'],
    [{ data_structure_error: 1, errors: 3 }, { errorLines: 3, structure: 1, firstStructureLine: 7 }, false,
      'A data structure error on line 7 stopped the run: the file would be rejected'],
    [{ data_structure_error: 1 }, { errorLines: 2, structure: 5, firstStructureLine: 1 }, true,
      '5 data structure errors: the file would be rejected'],
    [{ status: -1, internal_error: 4, internal_error_name: 'IERR_FINPUT', message: "Can't open: x.csv" }, {}, false,
      "The run did not start: Can't open: x.csv (internal error #4, IERR_FINPUT)"],
  ]) assert.equal(outcome(totals(t), rows(r), y), want, JSON.stringify(t));
});

test('the time left, from the bytes read so far', () => {
  for (const [bytes, total, elapsed, want] of [
    [0, 100, 1000, ''], [50, 100, 200, ''], [100, 100, 5000, ''],
    [25, 100, 1000, 'about 3 seconds left'], [10, 100, 1000, 'about 9 seconds left'],
    [1, 100, 1000, 'about 2 minutes left'], [99, 100, 1000, 'about 1 second left'],
  ]) assert.equal(timeLeft(bytes, total, elapsed), want, [bytes, total, elapsed].join(' '));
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
