// The error table's worker: keeps the index of a run's rows (worker.js's
// RowIndex: where each record stands in the records file, its rule, field,
// severity and kind), filters and sorts any number of them, reads the rows
// in sight from the records file in the browser's storage on demand, and
// writes the exports into the storage.  Nothing of the records is held in
// memory but the index.
//
// Messages from the page (each with an id, answered with the same id):
//   {type: 'open', folder, records, rows, ruleTexts, reference}
//       the run's storage folder, its records' storage file, the index,
//       the rule texts the run loaded and the record reference (fields and
//       rules) -> {type: 'opened', rules: [[rule, count, kinds]], fields:
//       [[number, name, count]], count}
//   {type: 'view', filter: {rule, field, kind}, sort: {key, dir}}
//       -> {type: 'progress', done, total, what}..., {type: 'view', count}
//   {type: 'rows', from, count} -> {type: 'rows', from, rows}
//   {type: 'export', format: 'csv' or 'json', filtered}
//       -> {type: 'progress', ...}..., {type: 'exported', store, rows}
import './records.js';
import { CSV_HEAD, csvLine, exportRecord, jsonEnd, jsonItem } from './export-format.js';

const R = globalThis.varnRecords;
const BLOCK = 1 << 16;
const KIND_ERROR = 1;
const KIND_WARNING = 2;
const KIND_STRUCTURE = 3;
const SAME_LINE = 16;
const KIND_NAMES = { [KIND_ERROR]: 'error', [KIND_WARNING]: 'warning', [KIND_STRUCTURE]: 'structure' };
const SCAN_PIECE = 16 << 20;
const RANDOM_PIECE = 64 << 10;

let table = null;
let view = new Uint32Array(0);
let filterKept = new Uint32Array(0);   // the rows the filter keeps, in report order
let exportsWritten = 0;

// Frees a piece's bytes now instead of at some later garbage collection
// (the reader's buffers are held until then, also when detached): a
// transfer moves the bytes out of the buffer into a message, and a message
// to a closed port is dropped at once.  (As storage.js does.)
const dropped = new MessageChannel();
dropped.port2.close();
function release(buffer) {
  if (buffer.byteLength) dropped.port1.postMessage(null, [buffer]);
}

// Reads records of the records file, a piece at a time: `seek(at)` makes
// sure the whole record at `at` is in `bytes` (and `view`), and answers
// where it starts there.
class RecordReader {
  constructor(file, piece) {
    this.file = file;
    this.pieceSize = piece;
    this.start = 0;
    this.bytes = new Uint8Array(0);
    this.view = new DataView(this.bytes.buffer);
    this.reader = new FileReaderSync();
  }

  seek(at) {
    const p = at - this.start;
    const end = this.bytes.length;
    if (p < 0 || p + R.HEADER > end || p + this.view.getUint32(p, true) > end) {
      const head = new DataView(this.reader.readAsArrayBuffer(this.file.slice(at, at + R.HEADER)));
      const size = head.getUint32(0, true);
      const last = Math.min(this.file.size, at + Math.max(size, this.pieceSize));
      release(this.bytes.buffer);
      this.bytes = new Uint8Array(this.reader.readAsArrayBuffer(this.file.slice(at, last)));
      this.view = new DataView(this.bytes.buffer);
      this.start = at;
      return 0;
    }
    return p;
  }

  // The record at `at`, read (its texts decoded).
  record(at) {
    const p = this.seek(at);
    return R.read(this.bytes, p);
  }

  close() {
    release(this.bytes.buffer);
    this.bytes = new Uint8Array(0);
    this.view = new DataView(this.bytes.buffer);
  }
}

function col(name, i) { return table.blocks[Math.floor(i / BLOCK)][name][i % BLOCK]; }

function open(msg) {
  const { rows, ruleTexts, reference } = msg;
  const ruleInfo = new Map();
  for (const r of (reference && reference.rules) || []) ruleInfo.set(r.rule, { text: r.short_text, message: r.message });
  for (const [rule, text, message] of ruleTexts || []) {
    const known = ruleInfo.get(rule) || { text: '', message: '' };
    // (The error text store pads its texts with blanks.)
    ruleInfo.set(rule, { text: text === null ? known.text : text.trimEnd(), message: message === null ? known.message : message.trim() });
  }
  const fieldNames = new Map(((reference && reference.fields) || []).map((f) => [f.number, f.name]));
  table = { ...rows, file: msg.recordsFile, folder: msg.folder, ruleInfo, fieldNames, random: null };
  table.random = new RecordReader(table.file, RANDOM_PIECE);
  // The counts the filters and the chart show.
  const byRule = new Map();
  const byField = new Map();
  for (let i = 0; i < rows.count; i++) {
    const rule = rows.rules[col('rule', i)];
    const kind = col('kind', i) & 15;
    const r = byRule.get(rule) || { count: 0, kinds: new Set() };
    r.count++;
    r.kinds.add(KIND_NAMES[kind]);
    byRule.set(rule, r);
    const f = col('field', i);
    byField.set(f, (byField.get(f) || 0) + 1);
  }
  view = identity(rows.count);
  filterKept = view;
  return {
    type: 'opened',
    count: rows.count,
    rules: [...byRule.entries()].map(([rule, r]) => [rule, r.count, [...r.kinds]]),
    fields: [...byField.entries()].map(([f, n]) => [f, fieldNames.get(f) || '', n]),
  };
}

function identity(n) {
  const a = new Uint32Array(n);
  for (let i = 0; i < n; i++) a[i] = i;
  return a;
}

// ------------------------------------------------------------ rows

function rowAt(i, reader = table.random) {
  const r = reader.record(col('at', i));
  const kind = col('kind', i) & 15;
  if (kind === KIND_STRUCTURE) {
    return {
      row: i, line: r.line, offset: r.offset, staffid: '', field: 0, name: '', rule: 0, severity: r.severity,
      kind: 'structure', text: 'Data structure error', message: (r.texts[0] || '').replace(/[\r\n]/g, ' ').trim(), data: '',
    };
  }
  const info = table.ruleInfo.get(r.rule) || { text: '', message: '' };
  return {
    row: i,
    line: r.line,
    offset: r.offset,
    staffid: (r.texts[0] || '').replace(/\s+$/, ''),
    field: r.field,
    name: r.texts[2] || table.fieldNames.get(r.field) || '',
    rule: r.rule,
    severity: r.severity,
    kind: KIND_NAMES[kind],
    text: info.text,
    message: info.message,
    data: r.texts[1] || '',
  };
}

function rows(msg) {
  const out = [];
  const end = Math.min(view.length, msg.from + msg.count);
  for (let p = msg.from; p < end; p++) out.push({ ...rowAt(view[p]), position: p });
  return { type: 'rows', from: msg.from, rows: out };
}

// ------------------------------------------------------------ filter and sort

function progressOf(id, what) {
  let last = 0;
  return (done, total) => {
    const now = Date.now();
    if (now - last < 100 && done < total) return;
    last = now;
    postMessage({ type: 'progress', id, done, total, what });
  };
}

function filter(f) {
  const n = table.count;
  const rule = f.rule === null || f.rule === undefined ? -1 : table.rules.indexOf(f.rule);
  if (f.rule !== null && f.rule !== undefined && rule < 0) return new Uint32Array(0);
  const field = f.field === null || f.field === undefined ? -1 : f.field;
  const kind = f.kind || '';
  if (rule < 0 && field < 0 && !kind) return identity(n);
  const keep = (i) => (rule < 0 || col('rule', i) === rule) && (field < 0 || col('field', i) === field) &&
    (!kind || (kind === 'warning') === ((col('kind', i) & 15) === KIND_WARNING));
  let count = 0;
  for (let i = 0; i < n; i++) if (keep(i)) count++;
  const out = new Uint32Array(count);
  for (let i = 0, k = 0; i < n; i++) if (keep(i)) out[k++] = i;
  return out;
}

// Stable counting sort of the rows by a small whole number key (0 to
// buckets - 1), largest first when `desc`.
function countingSort(rowsIn, keyOf, buckets, desc) {
  const counts = new Uint32Array(buckets + 1);
  const keys = new Uint32Array(rowsIn.length);
  for (let p = 0; p < rowsIn.length; p++) {
    const k = keyOf(rowsIn[p]);
    keys[p] = desc ? buckets - 1 - k : k;
    counts[keys[p] + 1]++;
  }
  for (let b = 1; b <= buckets; b++) counts[b] += counts[b - 1];
  const out = new Uint32Array(rowsIn.length);
  for (let p = 0; p < rowsIn.length; p++) out[counts[keys[p]]++] = rowsIn[p];
  return out;
}

// Ranks of the rules by a text of theirs (code point order).
function ruleRanks(textOf) {
  const order = table.rules.map((rule, i) => [textOf(rule), i]).sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
  const rank = new Uint32Array(table.rules.length);
  order.forEach(([, i], r) => { rank[i] = r; });
  return rank;
}

// By line: the rows are in line order; descending, the lines go last
// first, the rows of one line staying in their order.
function byLine(rowsIn, desc) {
  if (!desc) return rowsIn;
  const out = new Uint32Array(rowsIn.length);
  let k = 0;
  for (let end = rowsIn.length; end > 0;) {
    let start = end - 1;
    // A row of the same line as the row before it (in the report) joins it.
    while (start > 0 && rowsIn[start] === rowsIn[start - 1] + 1 && (col('kind', rowsIn[start]) & SAME_LINE)) start--;
    for (let p = start; p < end; p++) out[k++] = rowsIn[p];
    end = start;
  }
  return out;
}

// Sorts the rows by a text of theirs (0 STAFFID, 1 the value), byte by
// byte, ties in row order; descending, the groups of equal texts last
// first, each in its order.  The rows are sorted 4 bytes of their texts at
// a time (a big-endian number, so that numbers compare as the bytes do;
// missing bytes 0), each pass over the records file reading the next 4
// bytes of the rows whose texts have been equal so far: groups of rows,
// each a run of positions marked where it starts, and marked again while
// it is to be sorted further.
function sortByText(rowsIn, which, desc, progress) {
  const n = rowsIn.length;
  const perm = Uint32Array.from(rowsIn);
  const starts = new Uint8Array(n + 1);   // 1 where a group of equal texts so far starts
  const open = new Uint8Array(n + 1);     // 1 where a group to sort further starts
  starts[0] = 1;
  starts[n] = 1;
  open[0] = n > 1 ? 1 : 0;
  let anyOpen = n > 1;
  const chunk = new Uint32Array(n);
  const goesOn = new Uint8Array(n);
  const positionOf = new Int32Array(table.count).fill(-1);
  // The sorts of the groups work in these, whatever the pass.
  const scratchA = new Uint32Array(n);
  const scratchB = new Uint32Array(n);
  const scan = new RecordReader(table.file, SCAN_PIECE);
  const groupEnd = (s) => {
    let e = s + 1;
    while (!starts[e]) e++;
    return e;
  };
  for (let pass = 0; anyOpen; pass++) {
    // The rows of the open groups, read in file order in one pass over
    // the file.
    let needed = 0;
    for (let s = 0; s < n; s = groupEnd(s)) {
      if (!open[s]) continue;
      const e = groupEnd(s);
      for (let p = s; p < e; p++) positionOf[perm[p]] = p;
      needed += e - s;
    }
    const from = 4 * pass;
    for (let row = 0, j = 0; row < table.count && j < needed; row++) {
      const p = positionOf[row];
      if (p < 0) continue;
      positionOf[row] = -1;
      const pos = scan.seek(col('at', row));
      const start = R.textStart(scan.view, pos, which);
      const length = R.textLength(scan.view, pos, which);
      const bytes = scan.bytes;
      let v = 0;
      for (let b = from; b < from + 4; b++) v = v * 256 + (b < length ? bytes[start + b] : 0);
      chunk[p] = v;
      goesOn[p] = length > from + 4 ? 1 : 0;
      if ((++j & 4095) === 0) progress(j, needed);
    }
    anyOpen = false;
    for (let s = 0; s < n;) {
      const e = groupEnd(s);
      if (open[s]) {
        open[s] = 0;
        const group = perm.subarray(s, e);
        const keys = chunk.subarray(s, e);
        const a = scratchA.subarray(0, e - s);
        const b = scratchB.subarray(0, e - s);
        const order = stableOrder(keys, a, b);
        const rowsSorted = order === a ? b : a;
        for (let q = 0; q < order.length; q++) rowsSorted[q] = group[order[q]];
        // New groups where the 4 bytes differ; one is sorted further when
        // it has two rows or more and a text that goes on.
        let gs = 0;
        for (let q = 1; q <= order.length; q++) {
          if (q === order.length || keys[order[q]] !== keys[order[q - 1]]) {
            let more = false;
            for (let t = gs; q - gs > 1 && t < q && !more; t++) more = goesOn[s + order[t]] === 1;
            if (more) {
              open[s + gs] = 1;
              anyOpen = true;
            }
            gs = q;
          }
        }
        group.set(rowsSorted);
        // (The new starts after the group is done: groupEnd reads the old.)
        for (let q = 1; q < order.length; q++) if (keys[order[q]] !== keys[order[q - 1]]) starts[s + q] = 1;
      }
      s = e;
    }
  }
  scan.close();
  if (!desc) return perm;
  const out = new Uint32Array(n);
  let k = 0;
  for (let end = n; end > 0;) {
    let start = end - 1;
    while (!starts[start]) start--;
    out.set(perm.subarray(start, end), k);
    k += end - start;
    end = start;
  }
  return out;
}

// The order (indices) of `keys` (Uint32 values), ties in index order, in
// one of the two scratch arrays given (each as long as keys): a radix sort
// by 16 bits twice, or a plain sort for a few.
function stableOrder(keys, a, b) {
  const n = keys.length;
  for (let i = 0; i < n; i++) a[i] = i;
  if (n < 256) return a.sort((x, y) => keys[x] - keys[y] || x - y);
  let from = a;
  let to = b;
  const counts = new Uint32Array(65537);
  for (const shift of [0, 16]) {
    counts.fill(0);
    for (let i = 0; i < n; i++) counts[((keys[from[i]] >>> shift) & 0xffff) + 1]++;
    for (let k = 1; k <= 65536; k++) counts[k] += counts[k - 1];
    for (let i = 0; i < n; i++) to[counts[(keys[from[i]] >>> shift) & 0xffff]++] = from[i];
    [from, to] = [to, from];
  }
  return from;
}

function sortRows(rowsIn, sort, progress) {
  const desc = sort.dir < 0;
  const fieldOf = (i) => col('field', i);
  switch (sort.key) {
    case 'line': return byLine(rowsIn, desc);
    case 'rule': {
      const rank = ruleRanks((rule) => String(rule).padStart(10, '0'));
      return countingSort(rowsIn, (i) => rank[col('rule', i)], table.rules.length, desc);
    }
    case 'severity': return countingSort(rowsIn, (i) => col('severity', i), 256, desc);
    case 'field': return countingSort(rowsIn, fieldOf, 256, desc);
    case 'text': case 'message': {
      const rank = ruleRanks((rule) => (table.ruleInfo.get(rule) || {})[sort.key] || '');
      return countingSort(rowsIn, (i) => rank[col('rule', i)], table.rules.length, desc);
    }
    case 'staffid': return sortByText(rowsIn, 0, desc, progress);
    case 'data': return sortByText(rowsIn, 1, desc, progress);
    default: return rowsIn;
  }
}

function setView(msg) {
  const progress = progressOf(msg.id, 'sorting');
  filterKept = filter(msg.filter || {});
  view = sortRows(filterKept, msg.sort || { key: 'line', dir: 1 }, progress);
  return { type: 'view', count: view.length };
}

// ------------------------------------------------------------ exports

// Writes the rows (all, or those the filters keep, in report order) as
// CSV (UTF-8 with a byte order mark) or JSON into a new storage file.
async function exportRows(msg) {
  const chosen = msg.filtered ? filterKept : identity(table.count);
  const name = 'export-' + ++exportsWritten + '.' + msg.format;
  const file = await table.folder.getFileHandle(name, { create: true });
  const handle = await file.createSyncAccessHandle();
  const encoder = new TextEncoder();
  const progress = progressOf(msg.id, 'exporting');
  const scan = new RecordReader(table.file, SCAN_PIECE);
  let at = 0;
  let text = '';
  const flush = (force) => {
    if (!force && text.length < (1 << 20)) return;
    const bytes = encoder.encode(text);
    if (handle.write(bytes, { at }) !== bytes.length) throw new Error('the storage took only part of the export');
    at += bytes.length;
    text = '';
  };
  try {
    handle.truncate(0);
    if (msg.format === 'csv') {
      text = CSV_HEAD;
      for (let k = 0; k < chosen.length; k++) {
        text += csvLine(exportRecord(rowAt(chosen[k], scan)));
        flush(false);
        if ((k & 4095) === 0) progress(k, chosen.length);
      }
    } else {
      text = '[';
      for (let k = 0; k < chosen.length; k++) {
        text += jsonItem(exportRecord(rowAt(chosen[k], scan)), k);
        flush(false);
        if ((k & 4095) === 0) progress(k, chosen.length);
      }
      text += jsonEnd(chosen.length);
    }
    flush(true);
    handle.flush();
  } finally {
    handle.close();
    scan.close();
  }
  return { type: 'exported', store: name, rows: chosen.length };
}

self.onmessage = async (event) => {
  const msg = event.data;
  try {
    let answer;
    if (msg.type === 'open') answer = open(msg);
    else if (msg.type === 'view') answer = setView(msg);
    else if (msg.type === 'rows') answer = rows(msg);
    else if (msg.type === 'export') answer = await exportRows(msg);
    else return;
    postMessage({ ...answer, id: msg.id });
  } catch (e) {
    postMessage({ type: 'failed', id: msg.id, message: String((e && e.message) || e) });
  }
};
