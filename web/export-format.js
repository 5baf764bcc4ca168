// The error table as the page exports it (the table's worker writes the
// files): one row a record, CSV in UTF-8 with a byte order mark, or JSON.

export const COLUMNS = ['line', 'STAFFID', 'field_number', 'field', 'rule', 'severity', 'short_text', 'message', 'data'];

// A row of the table (table-worker.js) as exported.
export function exportRecord(r) {
  return {
    line: r.line, STAFFID: r.staffid, field_number: r.field, field: r.name, rule: r.rule, severity: r.severity,
    short_text: r.text, message: r.message, data: r.data,
  };
}

// One value as RFC 4180 writes it: in double quotes, with its double
// quotes doubled, when it holds a comma, a double quote or a line break.
export function csvValue(value) {
  const s = String(value);
  return /[",\r\n]/.test(s) ? '"' + s.replace(/"/g, '""') + '"' : s;
}

// The byte order mark and the column titles.
export const CSV_HEAD = '\ufeff' + COLUMNS.join(',') + '\r\n';

export function csvLine(record) {
  return COLUMNS.map((c) => csvValue(record[c])).join(',') + '\r\n';
}

// The JSON of n records is "[" + each record (jsonItem, k from 0) + the end.
export function jsonItem(record, k) {
  return (k ? ',\n ' : '\n ') + JSON.stringify(record);
}
export function jsonEnd(count) {
  return count ? '\n]\n' : ']\n';
}
