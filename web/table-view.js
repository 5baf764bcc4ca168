// The error table: every finding and data structure error of the run, read
// on demand from the run's records in the browser's storage by the table's
// worker (table-worker.js), which also filters and sorts them.  Only the
// rows in sight are in the document, so that any number of rows scrolls;
// the grid keeps the focus and the arrow keys move the selected row, whose
// data line the line view shows.
import { $, announce, download, h, number } from './dom.js';
import { RunStorage } from './store.js';

const COLUMNS = [
  { key: 'line', title: 'Line' },
  { key: 'staffid', title: 'STAFFID' },
  { key: 'name', title: 'Field', sortKey: 'field' },
  { key: 'rule', title: 'Rule' },
  { key: 'severity', title: 'Severity' },
  { key: 'text', title: 'Short text' },
  { key: 'message', title: 'Message' },
  { key: 'data', title: 'Data' },
];
// The body's height is held below what a browser lays out; past it a pixel
// of scrolling moves more than a pixel of rows.
const MAX_HEIGHT = 4000000;
// A sort or filter that takes longer than this shows its progress.
const SHOW_PROGRESS_AFTER = 300;

// The table's worker, asked one thing at a time.
class TableWorker {
  constructor() {
    this.worker = new Worker('table-worker.js', { type: 'module' });
    this.next = 1;
    this.jobs = new Map();
    this.worker.onmessage = (event) => {
      const msg = event.data;
      const job = this.jobs.get(msg.id);
      if (!job) return;
      if (msg.type === 'progress') {
        if (job.onProgress) job.onProgress(msg);
        return;
      }
      this.jobs.delete(msg.id);
      if (msg.type === 'failed') job.reject(new Error(msg.message));
      else job.resolve(msg);
    };
    this.worker.onerror = (event) => {
      event.preventDefault();
      for (const job of this.jobs.values()) job.reject(new Error('the table\'s worker failed: ' + (event.message || '')));
      this.jobs.clear();
    };
  }

  ask(msg, onProgress, transfer = []) {
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.jobs.set(id, { resolve, reject, onProgress });
      this.worker.postMessage({ ...msg, id }, transfer);
    });
  }

  end() {
    this.worker.terminate();
    for (const job of this.jobs.values()) job.reject(Object.assign(new Error('closed'), { closed: true }));
    this.jobs.clear();
  }
}

let t = null;          // the table shown: {worker, result, count, total, opened, sort, view, rows, ...}
let onSelect = () => {};

export function whenRowSelected(f) { onSelect = f; }

export function buildTableHead() {
  $('ehead').replaceChildren(...COLUMNS.map((col) => h('div', { role: 'columnheader', className: 'ecell c-' + col.key, 'aria-sort': 'none' },
    h('button', {
      type: 'button', textContent: col.title, 'data-key': col.sortKey || col.key,
      onclick: () => {
        if (!t) return;
        const key = col.sortKey || col.key;
        t.sort = { key, dir: t.sort.key === key ? -t.sort.dir : 1 };
        applyView();
      },
    }))));
}

function rowHeight() {
  return parseFloat(getComputedStyle($('etable')).getPropertyValue('--row-height')) || 28;
}

// Ends the table shown, and empties it.
export function clearTable() {
  if (t) t.worker.end();
  t = null;
  $('ebody').replaceChildren();
  $('ebody').style.height = '0px';
  $('etable').setAttribute('aria-rowcount', '1');
  $('etable').removeAttribute('aria-activedescendant');
  $('rowcount').textContent = '';
  $('tablestatus').textContent = '';
  for (const id of ['f-rule', 'f-field']) $(id).replaceChildren(new Option('all', ''));
  $('f-severity').value = '';
}

// Opens the table of a run (runner.js's result, with its reference):
// answers the worker's counts of rows by rule and by field.
export async function openTable(result, ref) {
  clearTable();
  const worker = new TableWorker();
  const recordsFile = await RunStorage.file(result.folder, result.records.store);
  const blocks = result.rows.blocks;
  const opened = await worker.ask({
    type: 'open', folder: result.folder, recordsFile, rows: result.rows, ruleTexts: result.ruleTexts,
    reference: ref && { rules: ref.rules.map((r) => ({ rule: r.rule, short_text: r.short_text, message: r.message })),
      fields: ref.fields.map((f) => ({ number: f.number, name: f.name })) },
  }, null, blocks.flatMap((b) => Object.values(b).map((a) => a.buffer)));
  t = {
    worker, result, opened, total: opened.count, count: opened.count, sort: { key: 'line', dir: 1 },
    rows: new Map(), asked: new Set(), viewNumber: 0, selected: -1,
  };
  fillFilters(opened, ref);
  showView();
  return opened;
}

function fillSelect(select, values) {
  select.replaceChildren(new Option('all', ''), ...values.map(([value, text]) => new Option(text, String(value))));
  select.value = '';
}

function fillFilters(opened, ref) {
  const rules = opened.rules.slice().sort((a, b) => a[0] - b[0]);
  fillSelect($('f-rule'), rules.map(([rule, n, kinds]) => [rule, rule === 0 && kinds.includes('structure')
    ? 'data structure errors (' + number(n) + ')' : rule + ' (' + number(n) + ')']));
  const fields = opened.fields.slice().sort((a, b) => a[0] - b[0]);
  fillSelect($('f-field'), fields.map(([f, name]) => [f, f === 0 ? 'none (data structure errors)'
    : f + ' ' + (name || (ref && ref.fields[f - 1] && ref.fields[f - 1].name) || '')]));
}

function filterOf() {
  const value = (id) => ($(id).value === '' ? null : Number($(id).value));
  return { rule: value('f-rule'), field: value('f-field'), kind: $('f-severity').value || null };
}

export async function applyView() {
  if (!t) return;
  const mine = t;
  const number_ = ++t.viewNumber;
  const started = Date.now();
  const filter = filterOf();
  const answer = await t.worker.ask({ type: 'view', filter, sort: t.sort }, (p) => {
    if (Date.now() - started > SHOW_PROGRESS_AFTER) {
      $('tablestatus').textContent = 'Sorting ' + number(t.total) + ' rows: ' + Math.floor((100 * p.done) / (p.total || 1)) + '%';
    }
  }).catch((e) => {
    if (!e.closed) $('tablestatus').textContent = 'The table could not be sorted: ' + e.message;
    return null;
  });
  if (!answer || t !== mine || t.viewNumber !== number_) return;
  t.count = answer.count;
  t.filtered = filter.rule !== null || filter.field !== null || filter.kind !== null;
  t.rows = new Map();
  t.asked = new Set();
  t.selected = -1;
  if (Date.now() - started > SHOW_PROGRESS_AFTER) $('tablestatus').textContent = 'Sorted.';
  for (const b of $('ehead').querySelectorAll('button')) {
    const on = b.dataset.key === t.sort.key;
    b.parentElement.setAttribute('aria-sort', on ? (t.sort.dir > 0 ? 'ascending' : 'descending') : 'none');
  }
  $('etable').scrollTop = 0;
  showView();
}

function showView() {
  $('rowcount').textContent = number(t.count) + ' of ' + number(t.total) + ' rows';
  $('etable').setAttribute('aria-rowcount', String(t.count + 1));
  const all = 'All ' + number(t.total) + ' rows';
  const kept = 'The ' + number(t.count) + ' rows the filters keep';
  $('dl-all-csv').textContent = all + ' as CSV';
  $('dl-all-json').textContent = all + ' as JSON';
  $('dl-filtered-csv').textContent = kept + ' as CSV';
  $('dl-filtered-json').textContent = kept + ' as JSON';
  $('dl-filtered-csv').hidden = $('dl-filtered-json').hidden = !t.filtered;
  layout();
  render();
}

// The body's height and how the scroll position maps to rows.
function layout() {
  const rh = rowHeight();
  const total = t.count * rh;
  const height = Math.min(total, MAX_HEIGHT);
  $('ebody').style.height = height + 'px';
  const sight = Math.max(rh, $('etable').clientHeight - $('ehead').offsetHeight);
  const scroll = height - sight;
  t.scale = scroll > 0 && total > MAX_HEIGHT ? (total - sight) / scroll : 1;
}

function firstRowAt(scrollTop) {
  return (scrollTop * t.scale) / rowHeight();
}

export function render() {
  if (!t) return;
  const rh = rowHeight();
  const grid = $('etable');
  const top = grid.scrollTop;
  const exact = firstRowAt(top);
  const sight = Math.ceil((grid.clientHeight - $('ehead').offsetHeight) / rh) + 1;
  const first = Math.max(0, Math.floor(exact) - 3);
  const last = Math.min(t.count, Math.floor(exact) + sight + 3);
  const els = [];
  let missing = -1;
  for (let p = first; p < last; p++) {
    const x = t.rows.get(p);
    if (!x && missing < 0) missing = p;
    const cls = 'erow' + (p === t.selected ? ' selected' : '') + (x ? ' ' + x.kind : ' pending');
    els.push(h('div', {
      className: cls, role: 'row', id: 'erow-' + p, 'aria-rowindex': p + 2, 'aria-selected': String(p === t.selected),
      'data-position': p, style: 'top: ' + (top + (p - exact) * rh) + 'px',
    }, COLUMNS.map((col) => h('div', { role: 'gridcell', className: 'ecell c-' + col.key }, x ? String(x[col.key]) : ''))));
  }
  $('ebody').replaceChildren(...els);
  if (t.selected >= first && t.selected < last) $('etable').setAttribute('aria-activedescendant', 'erow-' + t.selected);
  else $('etable').removeAttribute('aria-activedescendant');
  if (missing >= 0) fetchRows(Math.max(0, missing - 20), last - missing + 40);
}

async function fetchRows(from, count) {
  const mine = t;
  const viewNumber = mine.viewNumber;
  const key = viewNumber + ':' + from;
  if (mine.asked.has(key)) return;
  mine.asked.add(key);
  const answer = await mine.worker.ask({ type: 'rows', from, count }).catch(() => null);
  // (Rows of an earlier view, or of an earlier table, are dropped.)
  if (!answer || t !== mine || mine.viewNumber !== viewNumber) return;
  for (const row of answer.rows) mine.rows.set(row.position, row);
  // Keep the cache to a few thousand rows.
  if (mine.rows.size > 4000) {
    for (const p of mine.rows.keys()) {
      if (Math.abs(p - from) > 2000) mine.rows.delete(p);
    }
    mine.asked.clear();
  }
  render();
  if (mine.selected >= from && mine.selected < from + count) onSelect(mine.rows.get(mine.selected));
}

// Selects the row at position p, brings it into sight and opens its line.
export function selectRow(p) {
  if (!t || t.count === 0) return;
  p = Math.max(0, Math.min(t.count - 1, p));
  t.selected = p;
  const rh = rowHeight();
  const grid = $('etable');
  const sight = (grid.clientHeight - $('ehead').offsetHeight) / rh;
  const exact = firstRowAt(grid.scrollTop);
  if (p < exact) grid.scrollTop = (p * rh) / t.scale;
  else if (p + 1 > exact + sight) grid.scrollTop = ((p + 1 - sight) * rh) / t.scale;
  render();
  const row = t.rows.get(p);
  if (row) onSelect(row);
  announce('Row ' + number(p + 1) + ' of ' + number(t.count));
}

export function keyOnGrid(e) {
  if (!t) return;
  const page = Math.max(1, Math.floor(($('etable').clientHeight - $('ehead').offsetHeight) / rowHeight()) - 1);
  const moves = { ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page };
  if (e.target !== $('etable')) return;
  if (e.key in moves) selectRow((t.selected < 0 ? 0 : t.selected + moves[e.key]));
  else if (e.key === 'Home') selectRow(0);
  else if (e.key === 'End') selectRow(t.count - 1);
  else return;
  e.preventDefault();
}

export function goToRow(n) {
  if (!t) return;
  selectRow(Number(n) - 1);
  $('etable').focus();
}

// Writes the rows (all, or those the filters keep) as CSV or JSON into the
// storage, then downloads the file.
export async function exportRows(format, filtered, baseName) {
  if (!t) return;
  const mine = t;
  const started = Date.now();
  const what = filtered ? 'the ' + number(t.count) + ' rows the filters keep' : 'all ' + number(t.total) + ' rows';
  $('tablestatus').textContent = 'Writing ' + what + ' as ' + format.toUpperCase() + '...';
  try {
    const answer = await t.worker.ask({ type: 'export', format, filtered }, (p) => {
      if (Date.now() - started > SHOW_PROGRESS_AFTER) {
        $('tablestatus').textContent = 'Writing ' + what + ' as ' + format.toUpperCase() + ': ' +
          Math.floor((100 * p.done) / (p.total || 1)) + '%';
      }
    });
    if (t !== mine) return;
    const file = await RunStorage.file(mine.result.folder, answer.store);
    const name = baseName + (filtered ? '-filtered' : '') + '-errors.' + format;
    download(name, file);
    $('tablestatus').textContent = 'Downloaded ' + what + ' as ' + name + '.';
  } catch (e) {
    if (!e.closed) $('tablestatus').textContent = 'The export failed: ' + e.message;
  }
}
