// The page: the choices, the run in the worker, the results.
import { Runner } from './runner.js';
import { buildArgs, commandLine, defaultDatabaseOutput, guessFromFirstLine } from './commandline.js';
import { exitMeaning, exportRecords, readRows, toCsv, toJson } from './results.js';

const $ = (id) => document.getElementById(id);
const latin1 = new TextDecoder('latin1');

const state = {
  dataFile: null,
  ownFiles: {},          // slot -> File
  references: {},        // record -> Promise of the record reference (or null)
  result: null,          // the last run, as shown
  rows: [],              // the error table as filtered and sorted
  sort: { key: 'line', dir: 1 },
  selected: -1,
};

let runner = null;

// ------------------------------------------------------------ the reference

// The record reference (fields and rules) shipped beside the page, or null.
function reference(record) {
  if (!(record in state.references)) {
    state.references[record] = fetch('data/' + record + '.json')
      .then((r) => (r.ok ? r.json() : null))
      .then((ref) => {
        if (!ref) return null;
        ref.ruleMap = new Map(ref.rules.map((r) => [r.rule, r]));
        return ref;
      })
      .catch(() => null);
  }
  return state.references[record];
}

// ------------------------------------------------------------ the choices

const OWN_SLOTS = [
  { slot: 'va', label: 'Valid-entries file', name: (r) => r + 'va.csv' },
  { slot: 'subjcode', label: 'SUBJCODE list', name: () => 'subjcode.csv' },
  { slot: 'postcode', label: 'Postcode list', name: () => 'postcode.csv' },
  { slot: 'bin', label: 'Error text store', name: (r) => r + '.bin' },
  { slot: 'rl', label: 'Rule text file', name: (r) => r + 'rl.csv' },
];

function buildOwnFileControls() {
  const box = $('ownfiles');
  for (const s of OWN_SLOTS) {
    const label = document.createElement('label');
    label.htmlFor = 'own-' + s.slot;
    label.id = 'own-label-' + s.slot;
    const input = document.createElement('input');
    input.type = 'file';
    input.id = 'own-' + s.slot;
    const leave = document.createElement('label');
    leave.className = 'inline';
    const check = document.createElement('input');
    check.type = 'checkbox';
    check.id = 'leave-' + s.slot;
    leave.append(check, ' leave the bundled one out');
    input.addEventListener('change', () => {
      if (input.files[0]) state.ownFiles[s.slot] = input.files[0];
      else delete state.ownFiles[s.slot];
      showChoice();
    });
    check.addEventListener('change', showChoice);
    box.append(label, input, leave);
  }
  labelOwnFiles();
}

function labelOwnFiles() {
  const record = $('record').value;
  for (const s of OWN_SLOTS) $('own-label-' + s.slot).textContent = s.label + ' (' + s.name(record) + ')';
}

function choice() {
  return {
    record: $('record').value,
    dataFileName: state.dataFile ? state.dataFile.name : '',
    inputType: $('inputtype').value,
    explain: $('explain').checked,
    warningLevel: $('warninglevel').value,
    errorLimit: $('errorlimit').value,
    country: $('country').value,
    allowStructure: $('allowstructure').checked,
    skipFields: $('skipfields').value,
    onlyMarked: $('onlymarked').checked,
    ignoreRules: $('ignorerules').value,
    layout: $('layout').value,
    database: $('database').checked,
    batch: $('batch').value,
    databaseOutput: $('dboutput').value.trim(),
  };
}

function showChoice() {
  const c = choice();
  $('batch').disabled = $('dboutput').disabled = !c.database;
  $('dboutput').placeholder = defaultDatabaseOutput(c.batch);
  $('cmdline').textContent = commandLine(c.record, buildArgs(c));
  labelOwnFiles();
  runner.warmUp(c.record);
}

async function firstLine(file) {
  const head = await file.slice(0, 8192).arrayBuffer();
  const text = latin1.decode(head);
  const end = text.indexOf('\n');
  return end < 0 ? text : text.slice(0, end);
}

async function takeDataFile(file) {
  state.dataFile = file;
  const info = [file.name + ', ' + file.size.toLocaleString('en') + ' bytes'];
  const records = [...$('record').options].map((o) => o.value);
  const references = Object.fromEntries(await Promise.all(records.map(async (r) => [r, await reference(r)])));
  const guess = guessFromFirstLine(await firstLine(file), references);
  if (guess.record) {
    $('record').value = guess.record;
    info.push('record ' + $('record').selectedOptions[0].textContent + ' from its first line');
  }
  if (guess.inputType) {
    $('inputtype').value = guess.inputType;
    info.push($('inputtype').selectedOptions[0].textContent);
  }
  $('fileinfo').textContent = info.join('; ');
  showChoice();
}

// ------------------------------------------------------------ running

function setRunning(running) {
  $('run').disabled = running;
  $('cancel').disabled = !running;
  if (running) {
    $('progress').value = 0;
    $('progress').removeAttribute('value');
  }
}

function progress(bytes, total) {
  $('progress').max = total || 1;
  $('progress').value = bytes;
  const pct = total ? Math.floor((100 * bytes) / total) : 100;
  $('progresstext').textContent = pct + '% read (' + bytes.toLocaleString('en') + ' of ' + total.toLocaleString('en') + ' bytes)';
}

// The user's own lookup files under the names the program looks for, and
// the bundled ones to leave out.
function ownFiles(record) {
  const own = {};
  const leaveOut = [];
  for (const s of OWN_SLOTS) {
    const name = s.name(record);
    if (state.ownFiles[s.slot]) own[name] = state.ownFiles[s.slot];
    else if ($('leave-' + s.slot).checked) leaveOut.push(name);
  }
  return { own, leaveOut };
}

// Runs a validator and shows what it wrote.  Also used by the tests.
export async function validate(c, dataFile, own = {}, leaveOut = [], onProgress) {
  const args = buildArgs({ ...c, dataFileName: dataFile ? dataFile.name : '' });
  const out = await runner.run({ record: c.record, args, dataFile, ownFiles: own, leaveOut }, onProgress);
  return { ...out, record: c.record, args, dataFile, inputType: c.inputType };
}

async function runFromForm(event) {
  if (event) event.preventDefault();
  const c = choice();
  if (!state.dataFile) {
    $('fileinfo').textContent = 'Pick a data file first (without one the program answers "Can\'t open").';
  }
  clearResults();
  setRunning(true);
  $('progresstext').textContent = 'starting';
  $('runmessage').hidden = true;
  try {
    const { own, leaveOut } = ownFiles(c.record);
    const result = await validate(c, state.dataFile, own, leaveOut, progress);
    $('progresstext').textContent = 'done';
    $('progress').value = $('progress').max;
    await showResult(result);
  } catch (e) {
    if (e.cancelled) {
      $('progresstext').textContent = 'cancelled: nothing was written';
    } else {
      $('progresstext').textContent = e.refused ? 'not run' : 'failed';
      $('runmessage').textContent = e.message;
      $('runmessage').hidden = false;
    }
  } finally {
    setRunning(false);
    if (!$('progress').hasAttribute('value')) $('progress').value = 0;
  }
}

// ------------------------------------------------------------ results

// A new run starts from an empty results area: what an earlier run showed
// (its totals, its table, the line last opened) would be read as this run's.
function clearResults() {
  state.result = null;
  state.rows = [];
  state.selected = -1;
  $('results').hidden = true;
  $('totals').replaceChildren();
  $('ebody').replaceChildren($('espacer'));
  $('espacer').style.height = '0px';
  clearLine();
  $('lineview').hidden = true;
  $('chart').replaceChildren();
  $('console').replaceChildren();
  $('files').replaceChildren();
}

async function showResult(result) {
  const ref = await reference(result.record);
  const rows = readRows(result.records, ref);
  const database = result.args.some((a) => /^-f/i.test(a));
  state.result = { ...result, rows, ref, database };
  state.selected = -1;
  $('results').hidden = false;
  $('lineview').hidden = true;
  showTotals();
  showFilters();
  applyFilters();
  showChart();
  showConsole();
  showFiles();
}

function showTotals() {
  const r = state.result;
  const t = r.totals;
  const allowStructure = r.args.some((a) => /^-y/i.test(a));
  const items = [
    ['Command line', commandLine(r.record, r.args)],
    ['Exit status', r.status + ': ' + exitMeaning(t, allowStructure)],
  ];
  if (!t.internal_error) {
    items.push(['Lines', String(t.lines)], ['Errors', String(t.errors)], ['Warnings', String(t.warnings)]);
  }
  const structure = r.rows.filter((x) => x.kind === 'structure');
  if (structure.length) {
    items.push(['Data structure errors', structure.length + ' (first on line ' + structure[0].line + ': ' + structure[0].message + ')']);
  }
  if (t.stopped_at_limit) items.push(['Error limit', 'the run stopped at the error limit']);
  const dl = document.createElement('dl');
  for (const [k, v] of items) {
    const dt = document.createElement('dt');
    dt.textContent = k;
    const dd = document.createElement('dd');
    dd.textContent = v;
    dl.append(dt, dd);
  }
  $('totals').replaceChildren(dl);
}

function fillSelect(select, values, label) {
  const keep = select.value;
  const options = [new Option('all', '')];
  for (const [value, text] of values) options.push(new Option(text, String(value)));
  select.replaceChildren(...options);
  select.value = values.some(([v]) => String(v) === keep) ? keep : '';
  select.setAttribute('aria-label', label);
}

function showFilters() {
  const rules = new Map();
  const fields = new Map();
  for (const r of state.result.rows) {
    rules.set(r.rule, (rules.get(r.rule) || 0) + 1);
    fields.set(r.field, r.name);
  }
  fillSelect($('f-rule'), [...rules.keys()].sort((a, b) => a - b).map((k) => [k, k + ' (' + rules.get(k) + ')']), 'Rule');
  fillSelect($('f-field'), [...fields.keys()].sort((a, b) => a - b).map((k) => [k, k + ' ' + fields.get(k)]), 'Field');
}

// ------------------------------------------------------------ error table

const TABLE_COLUMNS = [
  { key: 'line', title: 'Line', num: true },
  { key: 'staffid', title: 'STAFFID' },
  { key: 'name', title: 'Field', sortKey: 'field' },
  { key: 'rule', title: 'Rule', num: true },
  { key: 'severity', title: 'Severity', num: true },
  { key: 'text', title: 'Short text' },
  { key: 'data', title: 'Data' },
];
const ROW_HEIGHT = 28;

function buildTableHead() {
  const head = $('ehead');
  for (const col of TABLE_COLUMNS) {
    const cell = document.createElement('div');
    cell.setAttribute('role', 'columnheader');
    cell.className = 'ecell c-' + col.key;
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = col.title;
    b.dataset.key = col.sortKey || col.key;
    b.addEventListener('click', () => {
      const key = b.dataset.key;
      state.sort = { key, dir: state.sort.key === key ? -state.sort.dir : 1 };
      applyFilters();
    });
    cell.append(b);
    head.append(cell);
  }
}

function applyFilters() {
  const r = state.result;
  if (!r) return;
  const rule = $('f-rule').value;
  const field = $('f-field').value;
  const severity = $('f-severity').value;
  let rows = r.rows.filter((x) =>
    (rule === '' || x.rule === Number(rule)) &&
    (field === '' || x.field === Number(field)) &&
    (severity === '' || (severity === 'error') === (x.kind !== 'warning')));
  const { key, dir } = state.sort;
  const num = typeof (rows[0] && rows[0][key]) === 'number';
  rows = rows
    .map((x, i) => [x, i])
    .sort(([a, i], [b, j]) => {
      const c = num ? a[key] - b[key] : String(a[key]).localeCompare(String(b[key]));
      return c * dir || (a.line - b.line) || (i - j);
    })
    .map(([x]) => x);
  state.rows = rows;
  for (const b of $('ehead').querySelectorAll('button')) {
    const on = b.dataset.key === key;
    b.parentElement.setAttribute('aria-sort', on ? (dir > 0 ? 'ascending' : 'descending') : 'none');
  }
  $('rowcount').textContent = rows.length.toLocaleString('en') + ' of ' + r.rows.length.toLocaleString('en') + ' lines';
  $('etable').setAttribute('aria-rowcount', String(rows.length + 1));
  $('espacer').style.height = rows.length * ROW_HEIGHT + 'px';
  $('ebody').scrollTop = 0;
  renderRows();
}

// Only the rows in sight are in the document, so that 100,000 rows scroll.
function renderRows() {
  const body = $('ebody');
  const first = Math.max(0, Math.floor(body.scrollTop / ROW_HEIGHT) - 5);
  const count = Math.ceil(body.clientHeight / ROW_HEIGHT) + 10;
  const rows = [];
  for (let i = first; i < Math.min(state.rows.length, first + count); i++) {
    const x = state.rows[i];
    const row = document.createElement('div');
    row.className = 'erow' + (i === state.selected ? ' selected' : '') + ' ' + x.kind;
    row.setAttribute('role', 'row');
    row.setAttribute('aria-rowindex', String(i + 2));
    row.tabIndex = -1;
    row.dataset.index = String(i);
    row.style.top = i * ROW_HEIGHT + 'px';
    for (const col of TABLE_COLUMNS) {
      const cell = document.createElement('div');
      cell.setAttribute('role', 'gridcell');
      cell.className = 'ecell c-' + col.key;
      cell.textContent = String(x[col.key]);
      if (col.key === 'text' && x.message) cell.title = x.message;
      row.append(cell);
    }
    rows.push(row);
  }
  body.replaceChildren($('espacer'), ...rows);
}

function selectRow(i, focus) {
  if (i < 0 || i >= state.rows.length) return;
  state.selected = i;
  const body = $('ebody');
  const top = i * ROW_HEIGHT;
  if (top < body.scrollTop) body.scrollTop = top;
  else if (top + ROW_HEIGHT > body.scrollTop + body.clientHeight) body.scrollTop = top + ROW_HEIGHT - body.clientHeight;
  renderRows();
  if (focus) {
    const el = body.querySelector('[data-index="' + i + '"]');
    if (el) el.focus();
  }
  showLine(state.rows[i]);
}

// ------------------------------------------------------------ the data line

const INPUT_TYPES = { c: 1, t: 2, f: 3 };

// The line view empty, so that nothing of the line shown before stands
// beside the title of the next one while it is read.
function clearLine() {
  $('lineview-title').textContent = '';
  $('linetext').textContent = '';
  $('linefields').tBodies[0].replaceChildren();
}

async function showLine(row) {
  const r = state.result;
  const view = $('lineview');
  view.hidden = false;
  clearLine();
  $('lineview-title').textContent = row.kind === 'structure' ? 'Line ' + row.line + ', data structure error'
    : 'Line ' + row.line + ', field ' + row.field + ' ' + row.name + ', rule ' + row.rule;
  if (!r.dataFile) return;
  const got = await runner.line(r.record, r.dataFile, row.offset, INPUT_TYPES[r.inputType] || 1);
  if (state.result !== r || state.rows[state.selected] !== row) return;
  $('linetext').textContent = got.found ? got.text : '(the file has no such line)';
  const fields = r.ref ? r.ref.fields : got.fields.map((_, i) => ({ number: i + 1, name: '', holds: '' }));
  const body = [];
  let end = 0;
  fields.forEach((f, i) => {
    const tr = document.createElement('tr');
    if (f.number === row.field) tr.className = 'broken';
    const pos = r.inputType === 'f' && f.start ? f.start + '-' + (f.start + f.width - 1) : '';
    end = Math.max(end, f.start + f.width - 1 || 0);
    const cells = [String(f.number), f.name, pos, got.fields[i] ?? '', f.holds || ''];
    cells.forEach((c, k) => {
      const td = document.createElement(k === 1 ? 'th' : 'td');
      if (k === 1) td.scope = 'row';
      if (k === 3) td.className = 'value';
      td.textContent = c;
      tr.append(td);
    });
    if (f.number === row.field) {
      const mark = document.createElement('span');
      mark.className = 'visually-hidden';
      mark.textContent = ' (broken field)';
      tr.cells[1].append(mark);
    }
    body.push(tr);
  });
  $('linefields').tBodies[0].replaceChildren(...body);
  // The line stands below the table: bring the broken field into sight
  // (nothing moves when it is in sight already).
  const broken = $('linefields').querySelector('tr.broken');
  if (broken) broken.scrollIntoView({ block: 'nearest' });
}

// ------------------------------------------------------------ chart, console, files

function showChart() {
  const r = state.result;
  const counts = new Map();
  for (const x of r.rows) counts.set(x.rule, (counts.get(x.rule) || 0) + 1);
  const sorted = [...counts.entries()].sort((a, b) => b[1] - a[1] || a[0] - b[0]);
  const max = sorted.length ? sorted[0][1] : 1;
  const items = sorted.map(([rule, n]) => {
    const info = r.ref && r.ref.ruleMap.get(rule);
    const row = r.rows.find((x) => x.rule === rule);
    const li = document.createElement('li');
    const label = document.createElement('span');
    label.className = 'bar-label';
    label.textContent = row.kind === 'structure' ? 'Data structure errors' : rule + ' ' + ((info && info.name) || row.name);
    const bar = document.createElement('span');
    bar.className = 'bar ' + row.kind;
    bar.style.width = Math.max(0.5, (90 * n) / max) + '%';
    bar.setAttribute('aria-hidden', 'true');
    const count = document.createElement('span');
    count.className = 'bar-count';
    count.textContent = n.toLocaleString('en');
    const msg = document.createElement('span');
    msg.className = 'bar-message';
    msg.textContent = (info && info.message) || row.message || '';
    const track = document.createElement('span');
    track.className = 'bar-track';
    track.append(bar, count);
    li.append(label, track, msg);
    return li;
  });
  $('chart').replaceChildren(...items);
  if (!items.length) $('chart').textContent = 'No error lines were written.';
}

const CONSOLE_LIMIT = 2000000;

function showConsole() {
  const parts = [];
  let size = 0;
  for (const [stream, t] of state.result.console) {
    if (size > CONSOLE_LIMIT) break;
    const span = document.createElement('span');
    span.className = stream;
    span.textContent = t.replace(/\r\n/g, '\n');
    size += t.length;
    parts.push(span);
  }
  if (size > CONSOLE_LIMIT) parts.push(document.createTextNode('\n[... the rest is in the files of the run]'));
  $('console').replaceChildren(...parts);
}

function download(name, bytes, type = 'application/octet-stream') {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function showFiles() {
  const r = state.result;
  const items = [];
  const all = Object.entries(r.files).sort(([a], [b]) => a.localeCompare(b));
  for (const [name, bytes] of all) {
    const li = document.createElement('li');
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'link';
    b.textContent = 'Download ' + name;
    b.dataset.file = name;
    b.addEventListener('click', () => download(name, bytes));
    li.append(b, ' ' + bytes.length.toLocaleString('en') + ' bytes');
    items.push(li);
  }
  if (!items.length) items.push(Object.assign(document.createElement('li'), { textContent: 'The run wrote no file.' }));
  $('files').replaceChildren(...items);
}

function exportName(ext) {
  const r = state.result;
  const base = r.dataFile ? r.dataFile.name.replace(/\.[^.]*$/, '') : r.record;
  return base + '-errors.' + ext;
}

// ------------------------------------------------------------ rules view

async function showRules() {
  const record = $('rules-record').value;
  const ref = await reference(record);
  const body = $('rules').tBodies[0];
  if (!ref) {
    $('rules-info').textContent = 'The record reference of ' + record + ' is not bundled with this page.';
    body.replaceChildren();
    return;
  }
  const find = $('rules-filter').value.trim().toLowerCase();
  const rows = ref.rules.filter((r) => !find ||
    [r.rule, r.name, r.field, r.short_text, r.message].join(' ').toLowerCase().includes(find));
  $('rules-info').textContent = rows.length + ' of ' + ref.rules.length + ' rules of ' + record +
    ', rules version ' + ref.rules_version;
  body.replaceChildren(...rows.map((r) => {
    const tr = document.createElement('tr');
    for (const [i, c] of [String(r.rule), r.field + ' ' + r.name, String(r.severity), r.short_text, r.message].entries()) {
      const td = document.createElement(i === 0 ? 'th' : 'td');
      if (i === 0) td.scope = 'row';
      td.textContent = c;
      tr.append(td);
    }
    if (r.severity <= 9) tr.className = 'warning';
    return tr;
  }));
}

// ------------------------------------------------------------ tabs

function tabs(list) {
  const buttons = [...list.querySelectorAll('[role=tab]')];
  const choose = (b, focus) => {
    for (const x of buttons) {
      const on = x === b;
      x.setAttribute('aria-selected', String(on));
      x.tabIndex = on ? 0 : -1;
      $(x.getAttribute('aria-controls')).hidden = !on;
    }
    if (focus) b.focus();
    if (b.id === 'tab-rules') showRules();
    if (b.id === 'rtab-errors') renderRows();
  };
  for (const b of buttons) {
    b.addEventListener('click', () => choose(b, false));
    b.addEventListener('keydown', (e) => {
      const i = buttons.indexOf(b);
      if (e.key === 'ArrowRight') choose(buttons[(i + 1) % buttons.length], true);
      else if (e.key === 'ArrowLeft') choose(buttons[(i + buttons.length - 1) % buttons.length], true);
      else return;
      e.preventDefault();
    });
  }
}

// ------------------------------------------------------------ start

function start() {
  if (location.protocol === 'file:') $('fileproto').hidden = false;
  runner = new Runner('worker.js');
  buildOwnFileControls();
  buildTableHead();
  tabs(document.querySelector('nav.tabs[aria-label=Views]'));
  tabs(document.querySelector('nav.tabs[aria-label=Results]'));

  $('choice').addEventListener('input', showChoice);
  $('choice').addEventListener('change', showChoice);
  $('choice').addEventListener('submit', runFromForm);
  $('cancel').addEventListener('click', () => runner.cancel());
  $('datafile').addEventListener('change', () => {
    if ($('datafile').files[0]) takeDataFile($('datafile').files[0]);
  });
  const drop = $('drop');
  drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (e) => {
    e.preventDefault();
    drop.classList.remove('over');
    if (e.dataTransfer.files[0]) takeDataFile(e.dataTransfer.files[0]);
  });
  for (const b of document.querySelectorAll('[data-sample]')) {
    b.addEventListener('click', async () => {
      const name = b.dataset.sample;
      const bytes = await (await fetch('samples/' + name)).arrayBuffer();
      takeDataFile(new File([bytes], name));
    });
  }

  for (const id of ['f-rule', 'f-field', 'f-severity']) $(id).addEventListener('change', applyFilters);
  const body = $('ebody');
  body.addEventListener('scroll', renderRows);
  body.addEventListener('click', (e) => {
    const row = e.target.closest('.erow');
    if (row) selectRow(Number(row.dataset.index), true);
  });
  body.addEventListener('keydown', (e) => {
    const moves = { ArrowDown: 1, ArrowUp: -1, PageDown: 10, PageUp: -10 };
    if (e.key in moves) {
      selectRow(Math.max(0, Math.min(state.rows.length - 1, state.selected + moves[e.key])), true);
    } else if (e.key === 'Home') selectRow(0, true);
    else if (e.key === 'End') selectRow(state.rows.length - 1, true);
    else return;
    e.preventDefault();
  });
  const exported = (fmt) => {
    const records = exportRecords(state.rows);
    if (fmt === 'csv') download(exportName('csv'), toCsv(records), 'text/csv');
    else download(exportName('json'), toJson(records), 'application/json');
  };
  $('dl-csv').addEventListener('click', () => exported('csv'));
  $('dl-json').addEventListener('click', () => exported('json'));
  $('rules-record').addEventListener('change', showRules);
  $('rules-filter').addEventListener('input', showRules);
  showChoice();
  window.varnPage = { validate, runner, state, takeDataFile };
}

start();
