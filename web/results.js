// Reading what a run wrote: the error lines of every layout, the data
// structure errors, the status file; and the error table as CSV and JSON.

// A keyed text file: {section: {key: value}}, in file order.
export function parseKeyed(text) {
  const sections = {};
  let current = null;
  for (const raw of String(text).split('\n')) {
    const line = raw.replace(/\r$/, '');
    const head = /^\[(.*)\]\s*$/.exec(line);
    if (head) {
      current = sections[head[1]] = sections[head[1]] || {};
    } else if (current && line.includes('=')) {
      const at = line.indexOf('=');
      current[line.slice(0, at)] = line.slice(at + 1);
    }
  }
  return sections;
}

// The error file's layout for a run's switches: 'L1' the standard line,
// 'L2' (-h), 'L3' (-r), 'uf' and 'uc' the English-text lines.  As the
// programs read their command line: -uc and -uf switch -h, -r and -v off;
// -h goes before -r.
export function layoutOf(args) {
  let layout = 'L1';
  let h = false;
  let r = false;
  for (const a of args) {
    if (!a.startsWith('-') || a.length < 2) continue;
    const s = a[1].toLowerCase();
    if (s === 'h') h = true;
    if (s === 'r') r = true;
    if (s === 'u' && (a[2] === 'f' || a[2] === 'c' || a[2] === 'F' || a[2] === 'C')) layout = 'u' + a[2].toLowerCase();
  }
  if (layout === 'L1' && h) return 'L2';
  if (layout === 'L1' && r) return 'L3';
  return layout;
}

// The columns every error line starts with: line, record identifier (16
// characters), then (L3 only) the record number, the field number, the
// field name (8 characters or more), the rule number and the severity.
const HEAD = /^(\d{8}) (.{16}) (\d{3}) (\S+) +(\d{6}) (\d{4})/;
const HEAD_L3 = /^(\d{8}) (.{16}) \d{2,} (\d{3}) (\S+) +(\d{6}) (\d{4})/;
const HEAD_UC = /^(\d{8}),"(.*?)",(\d{3}),([^,]*),(\d{6}),(\d{4}),"/;

// What stands after the data's ">" in L1 and L2 (eight blanks, the Ownstu
// value, eight blanks, the OwnPsd value) and in L3 (a blank before each).
const TAIL = { L1: 25, L2: 25, L3: 11 };

// text: the short error text of the line (empty without -x); english:
// the rule's English text, which only the English-text lines carry.
function row(m, text, data, english = '') {
  return {
    line: Number(m[1]),
    staffid: m[2].replace(/\s+$/, ''),
    field: Number(m[3]),
    name: m[4],
    rule: Number(m[5]),
    severity: Number(m[6]),
    text,
    english,
    data,
  };
}

// Data in brackets as the English-text lines show it: "<data>", or the
// first 41 characters and "...>".
function unbracket(b) {
  return b.slice(1, -1);
}

// One error line, or null when the line is not one.
export function parseErrorLine(line, layout) {
  if (layout === 'uc') {
    const m = HEAD_UC.exec(line);
    if (!m || !line.endsWith('"')) return null;
    const rest = line.slice(m[0].length);          // <data>","English text"
    const split = rest.lastIndexOf('","');
    if (split < 0) return null;
    return row(m, '', unbracket(rest.slice(0, split)), rest.slice(split + 3, -1));
  }
  const m = (layout === 'L3' ? HEAD_L3 : HEAD).exec(line);
  if (!m) return null;
  const rest = line.slice(m[0].length);
  if (layout === 'uf') {
    // " " + the bracketed data padded to 40 + " " + the English text
    // padded to 500.
    for (let j = 2; j < rest.length; j++) {
      if (rest[j] !== '>') continue;
      const padded = j >= 40 ? rest[j + 1] === ' ' : rest.slice(j + 1, 41).trim() === '' && rest[41] === ' ';
      if (padded) {
        const end = Math.max(j + 1, 41);
        return row(m, '', unbracket(rest.slice(1, j + 1)), rest.slice(end + 1).replace(/\s+$/, ''));
      }
    }
    return null;
  }
  // " " + error text + " <" + data + ">" + tail.
  const open = rest.indexOf(' <', 1);
  const tail = TAIL[layout] || TAIL.L1;
  const close = rest.length - tail;
  if (rest[0] !== ' ' || open < 0 || close < open + 2 || rest[close] !== '>') return null;
  let data = rest.slice(open + 2, close);
  if (layout === 'L2') data = data.replace(/^ +/, '');
  return row(m, rest.slice(1, open), data);
}

const STRUCTURE = /^(.*) Line (\d{8}): Data Structure Error ?(.*)$/;

// The error lines of an error file (or of a .ERRORS or .WARNINGS file),
// rule 0 left out (the lines -v writes for fields that broke no rule), and
// the data structure errors with their message lines.
export function parseErrorFile(text, layout) {
  const rows = [];
  const structure = [];
  let open = null;
  for (const raw of String(text).split('\n')) {
    const line = raw.replace(/\r$/, '');
    const r = parseErrorLine(line, layout);
    if (r) {
      open = null;
      if (r.rule !== 0) rows.push(r);
      continue;
    }
    const s = STRUCTURE.exec(line);
    if (s) {
      open = { line: Number(s[2]), message: s[3].trim() };
      structure.push(open);
    } else if (open && line.trim() !== '') {
      open.message = (open.message ? open.message + ' ' : '') + line.trim();
    } else if (open && open.message) {
      open = null;
    }
  }
  return { rows, structure };
}

// What an exit status says, with the status file's keys (parsed) and
// standard error's text for the internal error number.
export function exitMeaning(status, keys, stderr, database) {
  const main = (keys && keys.Main) || {};
  const flags = (keys && keys.Flags) || {};
  const finished = 'NumberOfRecords' in main;
  if (flags.InternalError) return 'internal error ' + flags.InternalError + ': the run did not start';
  if (status === 1) return 'no errors: the file broke no rule of severity 10 or more';
  if (status === 0) {
    if (!finished && flags.DataStructureError !== undefined) return 'stopped by a data structure error';
    return 'errors found: at least one rule of severity 10 or more was broken';
  }
  const m = /Internal Error: #(\d+)/.exec(stderr || '');
  const names = ['', 'IERR_USAGE', 'IERR_MINPUT', 'IERR_SWITCH', 'IERR_FINPUT', 'IERR_FOUTPUT', 'IERR_MEMORY'];
  if (m) return 'internal error #' + m[1] + ' (' + (names[Number(m[1])] || '?') + '): the run did not start';
  if (database && status >= 2 && status <= 6) return 'internal error ' + names[status] + ': the run did not start';
  if (status === -1 || status === 255) return 'the usage text or an internal error: the run did not start';
  return 'exit status ' + status;
}

// The exported columns of the error table.
export const COLUMNS = ['line', 'STAFFID', 'field', 'rule', 'severity', 'short_text', 'message', 'data'];

export function exportRecords(rows, rules) {
  return rows.map((r) => ({
    line: r.line,
    STAFFID: r.staffid,
    field: r.name,
    rule: r.rule,
    severity: r.severity,
    short_text: r.text,
    message: (rules && rules.get(r.rule) && rules.get(r.rule).message) || '',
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
