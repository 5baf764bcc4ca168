// What a run came to, in words a data officer reads at a glance, from the
// totals the library hands over (glue.cpp's web_totals) and the rows of the
// error table.

const plural = (n, one, many) => Number(n).toLocaleString('en') + ' ' + (n === 1 ? one : many);

// The outcome of a run.  totals: the library's; rows: {errorLines (data
// lines with an error or a data structure error), structure (data structure
// errors), firstStructureLine}; allowStructure: the run had -y.
export function outcome(totals, rows, allowStructure) {
  if (totals.internal_error) {
    return 'The run did not start: ' + (totals.message || 'internal error') +
      ' (internal error #' + totals.internal_error + ', ' + totals.internal_error_name + ')';
  }
  const limit = totals.stopped_at_limit ? '; the run stopped at the error limit (-e)' : '';
  if (totals.status === 1) {
    const warnings = totals.warnings ? ', ' + plural(totals.warnings, 'warning', 'warnings') : '';
    return 'No errors' + warnings + ': the file would be accepted';
  }
  if (totals.status === 0) {
    if (totals.data_structure_error && !allowStructure && rows.structure) {
      return 'A data structure error on line ' + rows.firstStructureLine.toLocaleString('en') +
        ' stopped the run: the file would be rejected';
    }
    if (totals.errors) {
      return plural(totals.errors, 'error', 'errors') + ' on ' + plural(rows.errorLines, 'line', 'lines') +
        ': the file would be rejected' + limit;
    }
    if (rows.structure) return plural(rows.structure, 'data structure error', 'data structure errors') + ': the file would be rejected';
    return 'The file would be rejected' + limit;
  }
  return 'The run ended with exit status ' + totals.status;
}

// What the exit status means, in a few words.
export function exitMeaning(totals) {
  if (totals.internal_error) return 'the run did not start';
  if (totals.status === 1) return 'no errors';
  if (totals.status === 0) return 'errors found';
  return 'see the console';
}

// The time left for a run that has read `bytes` of `total` in `elapsed`
// milliseconds, in words ('' until it can be told).
export function timeLeft(bytes, total, elapsed) {
  if (!(total > 0) || bytes <= 0 || elapsed < 500 || bytes >= total) return '';
  const seconds = Math.ceil(((total - bytes) * elapsed) / bytes / 1000);
  if (seconds < 60) return 'about ' + plural(seconds, 'second', 'seconds') + ' left';
  const minutes = Math.round(seconds / 60);
  return 'about ' + plural(minutes, 'minute', 'minutes') + ' left';
}
