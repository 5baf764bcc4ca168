// The page's reading of error lines in every layout, its CSV, the command
// line it builds and what it guesses from a first line (no browser).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { buildArgs, commandLine, guessFromFirstLine } from '../commandline.js';
import { csvValue, layoutOf, parseErrorFile, parseErrorLine, toCsv } from '../results.js';

const B = (n) => ' '.repeat(n);
// After the data in L1 and L2: eight blanks, four (Ownstu), eight, four.
const TAIL = B(8) + B(4) + B(8) + B(4);
const ID = '0410120001872' + B(3);   // STAFFID in 16 columns
const CONFTE = { line: 9, staffid: '0410120001872', field: 9, name: 'CONFTE', rule: 29035, severity: 99 };

test('error lines of every layout', () => {
  const english = 'If ENDCON=99991231 for this contract then this field must not be 000.0';
  const cases = [
    ['L1', '00000009 ' + ID + ' 009 CONFTE   029035 0099 CONFTE 000.0, open contract <000.0>' + TAIL,
      { text: 'CONFTE 000.0, open contract', data: '000.0' }],
    ['L1 without -x', '00000009 ' + ID + ' 009 CONFTE   029035 0099  <000.0>' + TAIL, { text: '', data: '000.0' }],
    ['L1, data with brackets', '00000009 ' + ID + ' 009 CONFTE   029035 0099 T<>3 <a <b> c>' + TAIL,
      { text: 'T<>3', data: 'a <b> c' }],
    ['L2', '00000009 ' + ID + ' 009 CONFTE   029035 0099  <' + B(95) + '000.0>' + TAIL, { text: '', data: '000.0' }],
    ['L3', '00000009 ' + ID + ' 40 009 CONFTE   029035 0099 X <000.0>' + B(1) + B(4) + B(1) + B(4), { text: 'X', data: '000.0' }],
    ['uf', '00000009 ' + ID + ' 009 CONFTE   029035 0099 ' + '<000.0>' + B(33) + ' ' + english.padEnd(500),
      { text: '', data: '000.0', english }],
    ['uf, data with ">"', '00000009 ' + ID + ' 009 CONFTE   029035 0099 ' + '<x>y>' + B(35) + ' ' + english.padEnd(500),
      { text: '', data: 'x>y', english }],
    ['uf, long data', '00000009 ' + ID + ' 009 CONFTE   029035 0099 ' + '<' + 'D'.repeat(41) + '...> ' + english.padEnd(500),
      { text: '', data: 'D'.repeat(41) + '...', english }],
    ['uc', '00000009,"0410120001872",009,CONFTE,029035,0099,"<000.0>","' + english + '"',
      { text: '', data: '000.0', english }],
  ];
  for (const [layout, line, want] of cases) {
    const got = parseErrorLine(line, layout.split(/[ ,]/)[0]);
    assert.deepEqual(got, { english: '', ...CONFTE, ...want }, layout);
  }
  assert.equal(parseErrorLine('Processing data file x.', 'L1'), null);
  assert.equal(parseErrorLine('', 'uc'), null);
});

test('an error file: rule 0 lines left out, data structure errors with their message lines', () => {
  const text = [
    'header line', '',
    '00000001 ' + ID + ' 001 RECID    000000 0000  <71040>' + TAIL,
    '00000001 ' + ID + ' 009 CONFTE   029035 0099  <000.0>' + TAIL,
    '',
    'data.csv         Line 00000002: Data Structure Error ',
    'Illegal character (\x01) in Data File, Line 2 at position 7.',
    'Processing terminated due to illegal character.',
    '', '',
    'data.csv         Line 00000005: Data Structure Error Zero length line(ln= 00000005) in Data File.',
    '',
  ].join('\r\n');
  const { rows, structure } = parseErrorFile(text, 'L1');
  assert.deepEqual(rows.map((r) => r.rule), [29035]);
  assert.deepEqual(structure, [
    { line: 2, message: 'Illegal character (\x01) in Data File, Line 2 at position 7. Processing terminated due to illegal character.' },
    { line: 5, message: 'Zero length line(ln= 00000005) in Data File.' },
  ]);
});

test('CSV values are quoted as RFC 4180 asks', () => {
  for (const [value, want] of [
    ['000.0', '000.0'], ['a,b', '"a,b"'], ['say "x"', '"say ""x"""'], ['two\nlines', '"two\nlines"'],
    ['cr\r', '"cr\r"'], ['', ''], [29035, '29035'], [' lead', ' lead'],
  ]) assert.equal(csvValue(value), want, JSON.stringify(value));
  const csv = toCsv([{ line: 1, STAFFID: 'A', field: 'F', rule: 2, severity: 9, short_text: 'x,y', message: '"m"', data: '' }]);
  assert.equal(csv, 'line,STAFFID,field,rule,severity,short_text,message,data\r\n1,A,F,2,9,"x,y","""m""",\r\n');
});

test('the command line of the choices, and the layout a command line gives', () => {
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
  for (const [args, want] of [
    [['f', '-x'], 'L1'], [['f', '-h'], 'L2'], [['f', '-R'], 'L3'], [['f', '-h', '-r'], 'L2'],
    [['f', '-uf', '-h'], 'uf'], [['f', '-r', '-UC'], 'uc'], [['f', '-ut'], 'L1'],
  ]) assert.equal(layoutOf(args), want, args.join(' '));
});

test('record and input type from the first line, only when certain', () => {
  const contract = '71040' + 'x'.repeat(121);
  for (const [line, record, inputType] of [
    ['71040,0012,A', '71040', 'c'], ['71140,0012', '71040', 'c'], ['"71940","0012"', '71040', 'c'],
    ['71030,0012', '71030', 'c'], ['71040\t0012', '71040', 't'], [contract + '\r\n', '71040', 'f'],
    ['71030' + 'x'.repeat(83), '71030', 'f'], ['71040' + 'x'.repeat(100), '71040', null],
    ['71050,1', null, 'c'], ['', null, null], ['\x00\xff', null, null],
  ]) assert.deepEqual(guessFromFirstLine(line), { record, inputType }, JSON.stringify(line));
});
