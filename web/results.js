// What a run came to, as the library hands it over: its records (each
// finding and each data structure error, in the binary form glue.cpp
// writes) read into the rows of the error table, what the totals say, and
// the table as CSV and JSON.

// The kinds of record.
export const FINDING = 1;
export const STRUCTURE = 2;
export const RULE_TEXTS = 3;

const HEADER = 44;
const NOT_LOADED = 0xffffffff;
const latin1 = new TextDecoder('latin1');

// The record at `at` of the bytes: its size, kind and numbers, and its
// three texts (null where the run did not load one).
export function readRecord(bytes, at) {
  const v = new DataView(bytes.buffer, bytes.byteOffset + at, HEADER);
  const size = v.getUint32(0, true);
  const lengths = [v.getUint32(32, true), v.getUint32(36, true), v.getUint32(40, true)];
  const texts = [];
  let p = at + HEADER;
  for (const n of lengths) {
    if (n === NOT_LOADED) {
      texts.push(null);
      continue;
    }
    texts.push(latin1.decode(bytes.subarray(p, p + n)));
    p += n;
  }
  return {
    size,
    kind: v.getUint8(4),
    isError: v.getUint8(5) === 1,
    field: v.getUint16(6, true),
    rule: v.getUint32(8, true),
    severity: v.getInt32(12, true),
    line: v.getFloat64(16, true),
    offset: v.getFloat64(24, true),
    texts,
  };
}

// A row of the error table from a finding or a data structure error.  The
// short text and long message are those the run loaded, else those of the
// record reference (`ref`, with ruleMap).
export function rowOf(r, ruleTexts, ref) {
  if (r.kind === STRUCTURE) {
    return {
      line: r.line, offset: r.offset, staffid: '', field: 0, name: '', rule: 0, severity: r.severity,
      kind: 'structure', text: 'Data structure error', message: r.texts[0].trim(), data: '',
    };
  }
  const loaded = ruleTexts.get(r.rule) || {};
  const info = ref && ref.ruleMap.get(r.rule);
  return {
    line: r.line,
    offset: r.offset,
    staffid: r.texts[0].replace(/\s+$/, ''),
    field: r.field,
    name: r.texts[2],
    rule: r.rule,
    severity: r.severity,
    kind: r.isError ? 'error' : 'warning',
    text: loaded.text ?? (info ? info.short_text : ''),
    message: loaded.message ?? (info ? info.message : ''),
    data: r.texts[1],
  };
}

// Every row of the records' blocks, in report order.
export function readRows(blocks, ref) {
  const rows = [];
  const ruleTexts = new Map();
  for (const bytes of blocks) {
    for (let at = 0; at < bytes.length;) {
      const r = readRecord(bytes, at);
      at += r.size;
      if (r.kind === RULE_TEXTS) ruleTexts.set(r.rule, { text: r.texts[0] ?? undefined, message: r.texts[1] ?? undefined });
      else rows.push(rowOf(r, ruleTexts, ref));
    }
  }
  return rows;
}

// What the exit status says, from the totals.
export function exitMeaning(totals, allowStructure) {
  if (totals.internal_error) {
    return 'internal error #' + totals.internal_error + ' (' + totals.internal_error_name + '): the run did not start' +
      (totals.message ? ': ' + totals.message : '');
  }
  if (totals.status === 1) return 'no errors: the file broke no rule of severity 10 or more';
  if (totals.status === 0) {
    if (totals.data_structure_error && !allowStructure) return 'stopped by a data structure error';
    return 'errors found: at least one rule of severity 10 or more was broken';
  }
  return 'exit status ' + totals.status;
}

// The exported columns of the error table.
export const COLUMNS = ['line', 'STAFFID', 'field', 'rule', 'severity', 'short_text', 'message', 'data'];

export function exportRecords(rows) {
  return rows.map((r) => ({
    line: r.line,
    STAFFID: r.staffid,
    field: r.name,
    rule: r.rule,
    severity: r.severity,
    short_text: r.text,
    message: r.message,
    data: r.data,
  }));
}

// One value as RFC 4180 writes it: in double quotes, with its double
// quotes doubled, when it holds a comma, a double quote or a line break.
export function csvValue(value) {
  const s = String(value);
  return /[",\r\n]/.test(s) ? '"' + s.replace(/"/g, '""') + '"' : s;
}

export function toCsv(records) {
  const lines = [COLUMNS.join(',')];
  for (const r of records) lines.push(COLUMNS.map((c) => csvValue(r[c])).join(','));
  return lines.join('\r\n') + '\r\n';
}

export function toJson(records) {
  return JSON.stringify(records, null, 1) + '\n';
}
