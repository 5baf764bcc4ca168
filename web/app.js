// The page: its views and controls wired together, a run from the
// choices to its results, the offline copy of the page (sw.js).
import './records.js';
import { Runner } from './runner.js';
import { $, announce } from './dom.js';
import { buildArgs, choiceProblem } from './commandline.js';
import { buildOwnFileControls, choice, form, ownFiles, showChoice, takeDataFile } from './form.js';
import { reference } from './references.js';
import { clearResults, showResult } from './results-view.js';
import { applyView, buildTableHead, exportRows, goToRow, keyOnGrid, render, selectRow, whenRowSelected } from './table-view.js';
import { showLine } from './line-view.js';
import { showRules } from './rules-view.js';
import { timeLeft } from './results.js';

let runner = null;
const page = {
  runs: 0,          // runs started from the page
  current: null,    // the run shown: runner.js's result with its choices
  busy: false,
};

// ------------------------------------------------------------ running

function setRunning(running) {
  page.busy = running;
  $('run').disabled = running;
  $('cancel').disabled = !running;
  if (running) {
    $('progress').value = 0;
    $('progress').removeAttribute('value');
  }
}

function progressOf(number) {
  const started = Date.now();
  let lastQuarter = -1;
  return (bytes, total) => {
    if (number !== page.runs) return;
    $('progress').max = total || 1;
    $('progress').value = bytes;
    const pct = total ? Math.floor((100 * bytes) / total) : 100;
    const left = timeLeft(bytes, total, Date.now() - started);
    $('progresstext').textContent = 'Run ' + number + ': ' + pct + '% read (' + bytes.toLocaleString('en') + ' of ' +
      total.toLocaleString('en') + ' bytes)' + (left ? ', ' + left : '');
    const quarter = Math.floor(pct / 25);
    if (quarter !== lastQuarter && quarter < 4) {
      lastQuarter = quarter;
      announce('Run ' + number + ': ' + pct + '% read' + (left ? ', ' + left : ''));
    }
  };
}

// Runs a validator on the choices and resolves to the run's result.
export async function validate(c, dataFile, own = {}, leaveOut = [], onProgress) {
  const args = buildArgs({ ...c, dataFileName: dataFile ? dataFile.name : '' });
  const out = await runner.run({ record: c.record, args, dataFile, ownFiles: own, leaveOut }, onProgress);
  return { ...out, record: c.record, args, dataFile, inputType: c.inputType };
}

async function runFromForm(event) {
  if (event) event.preventDefault();
  const c = choice();
  const problem = choiceProblem(c);
  if (problem) {
    $('choicemessage').textContent = problem;
    $('choicemessage').hidden = false;
    announce(problem);
    return;
  }
  if (!form.dataFile) {
    $('fileinfo').textContent = 'Pick a data file first (without one the program answers "Can\'t open").';
  }
  runner.cancel();
  clearResults();
  page.current = null;
  const number = ++page.runs;
  setRunning(true);
  $('progresstext').textContent = 'Run ' + number + ': starting';
  announce('Run ' + number + ' started');
  $('runmessage').hidden = true;
  try {
    const { own, leaveOut } = ownFiles(c.record);
    const result = await validate(c, form.dataFile, own, leaveOut, progressOf(number));
    if (number !== page.runs) return;
    result.number = number;
    result.ref = await reference(c.record);
    result.runner = runner;
    page.current = result;
    const words = await showResult(result, result.ref);
    if (number !== page.runs) return;
    $('progresstext').textContent = 'Run ' + number + ': done';
    $('progress').value = $('progress').max;
    announce('Run ' + number + ' done. ' + words + '.');
    $('outcome').focus();
  } catch (e) {
    if (number !== page.runs) return;
    clearResults();
    if (e.cancelled) {
      $('progresstext').textContent = 'Run ' + number + ' cancelled: nothing of it is kept';
      announce('Run ' + number + ' cancelled');
    } else {
      $('progresstext').textContent = 'Run ' + number + (e.refused ? ': not run' : ': failed');
      $('runmessage').textContent = e.message;
      $('runmessage').hidden = false;
      announce('Run ' + number + (e.refused ? ' not run: ' : ' failed: ') + e.message);
    }
  } finally {
    if (number === page.runs) {
      setRunning(false);
      if (!$('progress').hasAttribute('value')) $('progress').value = 0;
    }
  }
}

function cancelRun() {
  runner.cancel();
  $('run').focus();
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
    if (b.id === 'rtab-errors') render();
  };
  for (const b of buttons) {
    b.addEventListener('click', () => choose(b, false));
    b.addEventListener('keydown', (e) => {
      const i = buttons.indexOf(b);
      if (e.key === 'ArrowRight') choose(buttons[(i + 1) % buttons.length], true);
      else if (e.key === 'ArrowLeft') choose(buttons[(i + buttons.length - 1) % buttons.length], true);
      else if (e.key === 'Home') choose(buttons[0], true);
      else if (e.key === 'End') choose(buttons[buttons.length - 1], true);
      else return;
      e.preventDefault();
    });
  }
}

// ------------------------------------------------------------ the offline copy

// The service worker keeps the page for use without a network.  A new
// build takes over on the next load: the page that finds one taking over
// loads itself again, unless a run or its results would be lost.
function offline() {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  const hadController = !!navigator.serviceWorker.controller;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (!hadController) return;
    if (!page.busy && !page.current) {
      location.reload();
    } else {
      $('update').textContent = 'A new version of this page is ready: reload the page to use it.';
      $('update').hidden = false;
    }
  });
  navigator.serviceWorker.register('sw.js').catch(() => {});
}

// ------------------------------------------------------------ start

function start() {
  if (location.protocol === 'file:') $('fileproto').hidden = false;
  $('build').textContent = document.querySelector('meta[name=varn-build]').content;
  runner = new Runner('worker.js');
  runner.storage.open().catch((e) => {
    $('storagemessage').textContent = e.message;
    $('storagemessage').hidden = false;
  });
  addEventListener('pagehide', () => runner.storage.closing());
  buildOwnFileControls();
  buildTableHead();
  tabs(document.querySelector('[role=tablist][aria-label=Views]'));
  tabs(document.querySelector('[role=tablist][aria-label=Results]'));
  form.onChange = (c) => { if (!page.busy) runner.warmUp(c.record); };

  $('choice').addEventListener('input', showChoice);
  $('choice').addEventListener('change', showChoice);
  $('choice').addEventListener('submit', runFromForm);
  $('cancel').addEventListener('click', cancelRun);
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
      await takeDataFile(new File([bytes], name));
    });
  }

  for (const id of ['f-rule', 'f-field', 'f-severity']) $(id).addEventListener('change', applyView);
  const grid = $('etable');
  grid.addEventListener('scroll', render);
  grid.addEventListener('keydown', keyOnGrid);
  $('ebody').addEventListener('click', (e) => {
    const row = e.target.closest('.erow');
    if (!row) return;
    selectRow(Number(row.dataset.position));
    grid.focus();
  });
  whenRowSelected((row) => {
    if (row && page.current) showLine(page.current, row);
  });
  addEventListener('resize', render);
  const base = () => {
    const r = page.current;
    return r && r.dataFile ? r.dataFile.name.replace(/\.[^.]*$/, '') : (r ? r.record : 'run');
  };
  $('dl-all-csv').addEventListener('click', () => exportRows('csv', false, base()));
  $('dl-all-json').addEventListener('click', () => exportRows('json', false, base()));
  $('dl-filtered-csv').addEventListener('click', () => exportRows('csv', true, base()));
  $('dl-filtered-json').addEventListener('click', () => exportRows('json', true, base()));
  $('gotorow-go').addEventListener('click', () => goToRow($('gotorow').value));
  $('gotorow').addEventListener('keydown', (e) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    goToRow($('gotorow').value);
  });
  $('rules-record').addEventListener('change', showRules);
  $('rules-filter').addEventListener('input', showRules);
  showChoice();
  offline();
  window.varnPage = { validate, runner, form, takeDataFile, page };
}

start();
