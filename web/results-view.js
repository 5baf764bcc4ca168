// The results of a run: the outcome in words, the totals, the counts per
// rule, the console and the run's files (each downloaded from the storage,
// byte for byte as written); the error table and the line view have views
// of their own.
import { $, download, h, number } from './dom.js';
import { commandLine } from './commandline.js';
import { clearTable, openTable } from './table-view.js';
import { hideLine } from './line-view.js';
import { exitMeaning, outcome } from './results.js';
import { RunStorage } from './store.js';

// A new run, a cancel or a failure starts from an empty results area:
// what an earlier run showed would be read as this run's.
export function clearResults() {
  $('results').hidden = true;
  $('results').removeAttribute('data-run');
  $('results-title').textContent = '';
  $('outcome').textContent = '';
  $('totals').replaceChildren();
  clearTable();
  hideLine();
  $('chart').replaceChildren();
  $('console').replaceChildren();
  $('files').replaceChildren();
}

// Shows a run's results (runner.js's result with {record, args, dataFile,
// inputType, number}); answers the outcome in words.
export async function showResult(result, ref) {
  $('results-title').textContent = 'Results of run ' + result.number;
  $('results').dataset.run = String(result.number);
  const opened = result.totals.internal_error ? null : await openTable(result, ref);
  const structure = opened ? (opened.rules.find(([rule, , kinds]) => rule === 0 && kinds.includes('structure')) || [0, 0])[1] : 0;
  const allowStructure = result.args.some((a) => /^-y/i.test(a));
  const words = outcome(result.totals, {
    errorLines: result.rows.errorLines, structure, firstStructureLine: result.firstStructureLine,
  }, allowStructure);
  $('outcome').textContent = words;
  $('outcome').className = 'outcome ' + (result.status === 1 ? 'passed' : 'failed');
  showTotals(result, structure);
  showChart(result, opened, ref);
  showConsole(result);
  showFiles(result);
  $('results').hidden = false;
  return words;
}

function showTotals(r, structure) {
  const t = r.totals;
  const items = [
    ['Exit status', r.status + ' (' + exitMeaning(t) + ')'],
    ['Command line', commandLine(r.record, r.args)],
  ];
  if (!t.internal_error) {
    items.push(['Lines', number(t.lines)], ['Errors', number(t.errors)], ['Warnings', number(t.warnings)]);
    if (structure) {
      items.push(['Data structure errors', number(structure) + ' (the first on line ' + number(r.firstStructureLine) +
        (r.firstStructureMessage ? ': ' + r.firstStructureMessage : '') + ')']);
    }
    if (t.stopped_at_limit) items.push(['Error limit', 'reached: the run stopped there']);
  } else if (t.message) {
    items.push(['Message', t.message]);
  }
  $('totals').replaceChildren(h('dl', {}, items.map(([k, v]) => [h('dt', {}, k), h('dd', {}, v)])));
}

function showChart(r, opened, ref) {
  const counts = opened ? opened.rules.slice().sort((a, b) => b[1] - a[1] || a[0] - b[0]) : [];
  const max = counts.length ? counts[0][1] : 1;
  const items = counts.map(([rule, n, kinds]) => {
    const info = ref && ref.ruleMap.get(rule);
    const structure = rule === 0 && kinds.includes('structure');
    const kind = structure ? 'structure' : kinds.includes('error') ? 'error' : 'warning';
    return h('li', {},
      h('span', { className: 'bar-label' }, structure ? 'Data structure errors' : rule + ' ' + ((info && info.name) || '')),
      h('span', { className: 'bar-track' },
        h('span', { className: 'bar ' + kind, style: 'width: ' + Math.max(0.5, (90 * n) / max) + '%', 'aria-hidden': 'true' }),
        h('span', { className: 'bar-count' }, number(n))),
      h('span', { className: 'bar-message' }, structure ? '' : (info && info.message) || ''));
  });
  $('chart').replaceChildren(...items);
  if (!items.length) $('chart').textContent = 'No error lines were written.';
}

function showConsole(r) {
  const parts = r.console.map(([stream, text]) => h('span', { className: stream }, text.replace(/\r\n/g, '\n')));
  if (r.consoleCut) {
    parts.push(document.createTextNode('\n[... the rest of the console is in the files of the run: standard output and standard error]'));
  }
  $('console').replaceChildren(...parts);
}

function showFiles(r) {
  const entry = (label, name, stored, console) => h('li', {},
    h('button', {
      type: 'button', className: 'link', textContent: 'Download ' + label,
      [console ? 'data-console' : 'data-file']: console || name,
      onclick: async () => download(name, await RunStorage.file(r.folder, stored.store)),
    }),
    ' ' + number(stored.size) + ' bytes');
  const items = r.files.slice().sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0))
    .map((f) => entry(f.name, f.name, f));
  if (!items.length) items.push(h('li', {}, 'The run wrote no file.'));
  const base = r.dataFile ? r.dataFile.name.replace(/\.[^.]*$/, '') : r.record;
  items.push(entry('the standard output', base + '-stdout.txt', r.stdout, 'stdout'),
    entry('the standard error', base + '-stderr.txt', r.stderr, 'stderr'));
  $('files').replaceChildren(...items);
}
