// The Validate view's choices: the data file, the switches, the user's own
// lookup files, and the command line they amount to.
import { $, h } from './dom.js';
import { buildArgs, choiceProblem, commandLine, defaultDatabaseOutput, guessFromFirstLine } from './commandline.js';
import { reference } from './references.js';

export const form = {
  dataFile: null,
  ownFiles: {},          // slot -> File
  onChange: () => {},
};

export const OWN_SLOTS = [
  { slot: 'va', label: 'Valid-entries file', name: (r) => r + 'va.csv' },
  { slot: 'subjcode', label: 'SUBJCODE list', name: () => 'subjcode.csv' },
  { slot: 'postcode', label: 'Postcode list', name: () => 'postcode.csv' },
  { slot: 'bin', label: 'Error text store', name: (r) => r + '.bin' },
  { slot: 'rl', label: 'Rule text file', name: (r) => r + 'rl.csv' },
];

export function buildOwnFileControls() {
  const box = $('ownfiles');
  for (const s of OWN_SLOTS) {
    const input = h('input', {
      type: 'file',
      id: 'own-' + s.slot,
      onchange: () => {
        if (input.files[0]) form.ownFiles[s.slot] = input.files[0];
        else delete form.ownFiles[s.slot];
        showChoice();
      },
    });
    box.append(
      h('label', { htmlFor: 'own-' + s.slot, id: 'own-label-' + s.slot }),
      input,
      h('label', { className: 'inline' }, h('input', { type: 'checkbox', id: 'leave-' + s.slot, onchange: showChoice }),
        ' leave the bundled one out'),
    );
  }
  labelOwnFiles();
}

function labelOwnFiles() {
  const record = $('record').value;
  for (const s of OWN_SLOTS) $('own-label-' + s.slot).textContent = s.label + ' (' + s.name(record) + ')';
}

export function choice() {
  return {
    record: $('record').value,
    dataFileName: form.dataFile ? form.dataFile.name : '',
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
    verbose: $('verbose').checked,
    database: $('database').checked,
    batch: $('batch').value,
    databaseOutput: $('dboutput').value.trim(),
  };
}

let lastInputType = null;

export function showChoice() {
  // A tab-separated file needs -y: tick it, and say why.
  const tabs = $('inputtype').value === 't';
  if (tabs && lastInputType !== 't') $('allowstructure').checked = true;
  lastInputType = $('inputtype').value;
  $('tt-note').hidden = !tabs;
  const c = choice();
  $('batch').disabled = $('dboutput').disabled = !c.database;
  $('dboutput').placeholder = defaultDatabaseOutput(c.batch);
  $('cmdline').textContent = commandLine(c.record, buildArgs(c));
  const problem = choiceProblem(c);
  $('choicemessage').textContent = problem;
  $('choicemessage').hidden = !problem;
  labelOwnFiles();
  form.onChange(c);
}

async function firstLine(file) {
  const head = new Uint8Array(await file.slice(0, 8192).arrayBuffer());
  const text = globalThis.varnRecords.latin1(head);
  const end = text.indexOf('\n');
  return end < 0 ? text : text.slice(0, end);
}

export async function takeDataFile(file) {
  form.dataFile = file;
  const info = [file.name + ', ' + file.size.toLocaleString('en') + ' bytes'];
  const records = [...$('record').options].map((o) => o.value);
  const references = Object.fromEntries(await Promise.all(records.map(async (r) => [r, await reference(r)])));
  const guess = guessFromFirstLine(await firstLine(file), references);
  if (form.dataFile !== file) return;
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

// The user's own lookup files under the names the program looks for, and
// the bundled ones to leave out.
export function ownFiles(record) {
  const own = {};
  const leaveOut = [];
  for (const s of OWN_SLOTS) {
    const name = s.name(record);
    if (form.ownFiles[s.slot]) own[name] = form.ownFiles[s.slot];
    else if ($('leave-' + s.slot).checked) leaveOut.push(name);
  }
  return { own, leaveOut };
}
