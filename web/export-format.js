// The error table as the page exports it (the table's worker writes the
// files): one row a record, CSV in UTF-8 with a byte order mark; the
// findings as JSON in the JSON report's own form.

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

// The findings the filters keep as JSON: an array of the JSON report's own
// findings, each as the report has it (one line of the report a finding,
// after the line FINDINGS_HEAD), with the report's CR LF line ends:
// "[" + for each finding findingsStart(k) (k from 0) and the finding +
// findingsEnd(n).
export const FINDINGS_HEAD = '  "findings": [';
export function findingsStart(k) {
  return k ? ',\r\n  ' : '\r\n  ';
}
export function findingsEnd(count) {
  return count ? '\r\n]\r\n' : ']\r\n';
}

// The finding of a line of the report's findings (its indent and the comma
// after it taken off), or null when the line is none ("  ]," ends them).
const OPEN_BRACE = 123;
const COMMA = 44;
const BLANK = 32;
export function findingItem(line) {
  if (line === null) return null;
  let from = 0;
  while (from < line.length && line[from] === BLANK) from++;
  if (line[from] !== OPEN_BRACE) return null;
  return line.subarray(from, line[line.length - 1] === COMMA ? line.length - 1 : line.length);
}
