// The page's worker: runs a validator in a fresh module instance, so that
// the page stays responsive; the page gives every run a worker of its own
// (runner.js) and ends it to cancel the run.  The run's working folder is
// storage.js's file system: the inputs read from their Files, the outputs,
// the console and the run's records streamed into the run's folder of the
// browser's storage as they are written.
//
// Messages from the page:
//   {type: 'run', id, record, module, args, dataFile, ownFiles, leaveOut, folder}
//       record: '71040' or '71030'; module: the compiled WebAssembly.Module
//       (one for both records); args: the command line after the program
//       name; dataFile: a File (or Blob with a name); ownFiles: {name: Blob}
//       that stand in the working folder in place of the bundled files;
//       leaveOut: names of bundled files not to put there; folder: the
//       run's folder of the storage (a FileSystemDirectoryHandle).
//   {type: 'line', id, record, module, dataFile, fileId, offset, inputType}
//       the data line that starts at byte `offset`, cut into the record's
//       fields; fileId: the same number for every request about one file.
// Messages to the page:
//   {type: 'progress', id, bytes, total}
//   {type: 'done', id, status, totals, files, stdout, stderr, records,
//    console, consoleCut, rows, ruleTexts, heap}
//       status: the exit status; totals: what the run came to (glue.cpp's
//       web_totals); files: [{name, store, size}] of every file the run
//       wrote, each kept in the storage file `store` of the run's folder;
//       stdout, stderr, records: {store, size} of the two console streams
//       and of the run's records (glue.cpp says their form); console:
//       [[stream, text], ...] of the first CONSOLE_SHOWN bytes in the order
//       written, consoleCut: whether more followed; rows: the index of the
//       rows of the error table (RowIndex); ruleTexts: [[rule, short text,
//       message], ...] as the run loaded them (null where it did not);
//       firstStructureLine, firstStructureMessage: the first data
//       structure error's; heap: the size the module's memory grew to, in
//       bytes.
//   {type: 'line', id, found, text, count, fields, spans}: the line's text,
//       the values of its fields as the engine cuts it and where each
//       stands in the text
//   {type: 'refused', id, message}: the run would have two files of one
//       name in its working folder, or would change one of its inputs;
//       nothing of it is kept.
//   {type: 'failed', id, message, storage}: a bundled file could not be
//       loaded, or (storage true) the browser's storage refused the run's
//       files.
'use strict';

importScripts('storage.js', 'records.js');

const RECORDS = ['71040', '71030'];
const WORK_DIR = '/work';
const LINE_DIR = '/line';
// Storage files opened for the outputs before each run: more than the
// outputs a run can write at once (in database mode the -o file, .ERRORS,
// .WARNINGS, .SUMMARY and the status file), the two console streams and
// the records.
const POOL_SIZE = 12;
// The console the page shows: its first bytes in the order written.
const CONSOLE_SHOWN = 2 << 20;

// The lookup files of each record, bundled in data/ beside the page, and
// what each one is.
function bundledFiles(record) {
  return {
    [record + 'va.csv']: 'valid-entries file',
    'subjcode.csv': 'SUBJCODE list',
    'postcode.csv': 'postcode list',
    [record + '.bin']: 'error text store',
    [record + 'rl.csv']: 'rule text file',
  };
}

const bundled = {};    // file name -> Promise of its Blob

function bundledFile(name) {
  if (!bundled[name]) {
    bundled[name] = fetch('data/' + name).then((r) => {
      if (!r.ok) throw new Error('cannot load data/' + name + ': ' + r.status);
      return r.blob();
    });
    bundled[name].catch(() => { delete bundled[name]; });
  }
  return bundled[name];
}

function factory() {
  if (typeof self.create_varn !== 'function') importScripts('varn.js');
  return self.create_varn;
}

// A fresh instance of the module (`wasm`, its compiled module).  `hooks`
// receive what a run writes to its console (stream 1 standard output, 2
// standard error) a block of bytes at a time, the blocks of its records
// and its totals.
function instance(wasm, hooks) {
  return factory()({
    noInitialRun: true,
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(wasm, imports).then((inst) => done(inst, wasm));
      return {};
    },
    print() {},
    printErr() {},
    webConsole: (stream, bytes) => hooks.write(stream, bytes),
    webRecords: (bytes) => hooks.records(bytes),
    webTotals: (json) => hooks.totals(JSON.parse(json)),
  });
}

// A C string of the module's memory holding `text` (UTF-8).
function cString(M, text) {
  const n = M.lengthBytesUTF8(text) + 1;
  const p = M._malloc(n);
  M.stringToUTF8(text, p, n);
  return p;
}

// Calls web_run with the record and the command line (argv[0] the record,
// as the programs are named); answers the exit status.
function runValidator(M, record, args) {
  const words = [record, ...args].map((w) => cString(M, w));
  const argv = M._malloc(4 * words.length);
  words.forEach((p, i) => { M.HEAPU32[(argv >> 2) + i] = p; });
  return M._web_run(cString(M, record), words.length, argv);
}

// The message when the data file has the name of a lookup file in the
// working folder.  A console user cannot have both in one folder.
function namesCollide(name, role) {
  return 'The data file is named ' + name + ', as the ' + role + ' that the program reads from its ' +
    'working folder, and one folder cannot hold two files of one name. Rename the data file (for ' +
    'example to data_' + name + ') and pick it again.';
}

// The message when the program opens one of its input files for writing.
function writesInput(name, role) {
  if (role === 'data file') {
    return 'This run writes a file named ' + name + ' into its working folder, the name of the data file: ' +
      'the console program would overwrite the data file. Rename the data file (for example to data_' +
      name + ') and pick it again.';
  }
  return 'This run writes a file named ' + name + ' into its working folder, where the ' + role +
    ' of that name stands: the console program would overwrite it. Give that output another name.';
}

// The message for a data file name that cannot stand in a folder.
function badName(name) {
  if (typeof name === 'string' && name !== '' && name !== '.' && name !== '..' && !name.includes('/')) return '';
  return 'The data file has no name that a file in a folder can have (' + JSON.stringify(String(name ?? '')) +
    '): save it under a plain file name and pick it again.';
}

function storageMessage(e) {
  return 'The browser refused to keep the files of this run in its storage for this page (' +
    String((e && e.message) || e) + '). The page needs that storage for every run: allow this site to ' +
    'store data (a private window may not), free some disk space, and run again.';
}

// The rows of the error table as the records come: for each, where its
// record stands in the records file, its rule (as a number of the rules
// list), field, severity and kind, in blocks of BLOCK rows (each block's
// arrays transferred to the page as they are).
const BLOCK = 1 << 16;
const KIND_ERROR = 1;
const KIND_WARNING = 2;
const KIND_STRUCTURE = 3;
const SAME_LINE = 16;   // in kind: the row is of the data line of the row before

class RowIndex {
  constructor() {
    this.blocks = [];
    this.count = 0;
    this.rules = [];             // rule numbers, by their number in the index
    this.ruleNumber = new Map();
    this.lastLine = -1;
    this.errorLines = 0;         // data lines with an error or a data structure error
    this.lastErrorLine = -1;
  }

  // The record at `at` of `view` (a DataView of a block of records), which
  // stands at `stored` in the records file.
  push(view, at, stored) {
    const i = this.count % BLOCK;
    if (i === 0) {
      this.blocks.push({
        at: new Float64Array(BLOCK), rule: new Uint16Array(BLOCK), field: new Uint8Array(BLOCK),
        severity: new Uint8Array(BLOCK), kind: new Uint8Array(BLOCK),
      });
    }
    const b = this.blocks[this.blocks.length - 1];
    // (The fields of glue.cpp's record header.)
    const rule = view.getUint32(at + 8, true);
    const offset = view.getFloat64(at + 24, true);
    let number = this.ruleNumber.get(rule);
    if (number === undefined) {
      number = this.rules.length;
      this.ruleNumber.set(rule, number);
      this.rules.push(rule);
    }
    const kind = view.getUint8(at + 4) === varnRecords.STRUCTURE ? KIND_STRUCTURE
      : view.getUint8(at + 5) === 1 ? KIND_ERROR : KIND_WARNING;
    b.at[i] = stored;
    b.rule[i] = number;
    b.field[i] = Math.min(255, view.getUint16(at + 6, true));
    b.severity[i] = Math.max(0, Math.min(255, view.getInt32(at + 12, true)));
    b.kind[i] = kind | (offset === this.lastLine ? SAME_LINE : 0);
    if (kind !== KIND_WARNING && offset !== this.lastErrorLine) {
      this.errorLines++;
      this.lastErrorLine = offset;
    }
    this.lastLine = offset;
    this.count++;
  }

  // What the page is handed, and the buffers to transfer.
  done() {
    const last = this.count % BLOCK;
    if (last && this.blocks.length) {
      const b = this.blocks[this.blocks.length - 1];
      for (const k of Object.keys(b)) b[k] = b[k].slice(0, last);
    }
    const index = { count: this.count, rules: this.rules, errorLines: this.errorLines, blocks: this.blocks };
    return { index, buffers: this.blocks.flatMap((b) => Object.values(b).map((a) => a.buffer)) };
  }
}

async function run(msg) {
  const { id, record, args, dataFile, folder } = msg;
  const ownFiles = msg.ownFiles || {};
  const leaveOut = new Set(msg.leaveOut || []);
  if (!RECORDS.includes(record)) throw new Error('unknown record ' + record);
  // The lookup files of the working folder: the bundled ones, the user's
  // own in place of them.
  const roles = bundledFiles(record);
  const inputs = {};   // name -> {blob, role}
  for (const name of Object.keys(roles)) if (!leaveOut.has(name) && !(name in ownFiles)) inputs[name] = { role: roles[name] };
  for (const [name, blob] of Object.entries(ownFiles)) inputs[name] = { blob, role: roles[name] || 'file' };
  if (dataFile) {
    const refusal = badName(dataFile.name) || (dataFile.name in inputs && namesCollide(dataFile.name, inputs[dataFile.name].role));
    if (refusal) {
      self.postMessage({ type: 'refused', id, message: refusal });
      return;
    }
  }
  const bundledNames = Object.keys(inputs).filter((n) => !inputs[n].blob);
  (await Promise.all(bundledNames.map(bundledFile))).forEach((b, i) => { inputs[bundledNames[i]].blob = b; });
  if (dataFile) inputs[dataFile.name] = { blob: dataFile, role: 'data file' };

  const pool = new HandlePool(folder);
  try {
    await pool.fill(POOL_SIZE);
  } catch (e) {
    self.postMessage({ type: 'failed', id, storage: true, message: storageMessage(e) });
    return;
  }

  // The console: both streams into storage, and the first bytes in the
  // order written for the page to show.
  let refused = null;
  const streams = { 1: new Spill(pool), 2: new Spill(pool) };
  const shown = [];
  let shownBytes = 0;
  let consoleCut = false;
  const write = (stream, bytes) => {
    if (!bytes.length || refused) return;
    try {
      streams[stream].write(bytes, streams[stream].size);
    } catch (e) {
      if (!(e instanceof StorageRefused)) throw e;
      refused = e;
    }
    const room = CONSOLE_SHOWN - shownBytes;
    if (room <= 0) {
      consoleCut = true;
      return;
    }
    const text = varnRecords.latin1(bytes.subarray(0, room));
    if (bytes.length > room) consoleCut = true;
    shownBytes += text.length;
    const last = shown[shown.length - 1];
    const name = stream === 1 ? 'stdout' : 'stderr';
    if (last && last[0] === name) last[1] += text;
    else shown.push([name, text]);
  };
  // The records: into storage as they come, each row indexed.
  const records = new Spill(pool);
  const rows = new RowIndex();
  const ruleTexts = [];
  let firstStructure = null;
  const takeRecords = (bytes) => {
    if (refused) return;
    const base = records.size;
    try {
      records.write(bytes, base);
    } catch (e) {
      if (!(e instanceof StorageRefused)) throw e;
      refused = e;
      return;
    }
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
    for (let at = 0; at < bytes.length; at += view.getUint32(at, true)) {
      const kind = view.getUint8(at + 4);
      if (kind === varnRecords.RULE_TEXTS) {
        const r = varnRecords.read(bytes, at);
        ruleTexts.push([r.rule, r.texts[0], r.texts[1]]);
        continue;
      }
      if (kind === varnRecords.STRUCTURE && !firstStructure) {
        const r = varnRecords.read(bytes, at);
        firstStructure = { line: r.line, message: (r.texts[0] || '').replace(/[\r\n]/g, ' ').trim() };
      }
      rows.push(view, at, base + at);
    }
  };
  let totals = null;
  const M = await instance(msg.module, { write, records: takeRecords, totals: (t) => { totals = t; } });

  const total = dataFile ? dataFile.size : 0;
  let last = 0;
  const folderFs = workFolder(M, {
    inputs,
    pool,
    refusal: writesInput,
    onRead(name, bytes) {
      if (!dataFile || name !== dataFile.name) return;
      // Every read of the data file passes here: the progress by bytes read.
      const now = Date.now();
      if (now - last >= 100 || bytes >= total) {
        last = now;
        self.postMessage({ type: 'progress', id, bytes, total });
      }
    },
  });
  // Every input stands in the working folder under its own name, as it
  // would for the console program (the data file's name is part of the
  // outputs).
  M.FS.mkdir(WORK_DIR);
  M.FS.mount(folderFs.type, {}, WORK_DIR);
  M.FS.chdir(WORK_DIR);

  let status;
  try {
    status = runValidator(M, record, args);
  } catch (e) {
    if (e instanceof Refusal) {
      self.postMessage({ type: 'refused', id, message: e.message });
      return;
    }
    throw e;
  } finally {
    folderFs.close();
  }
  refused = refused || folderFs.failure();

  let done;
  try {
    if (refused) throw refused;
    const outputs = folderFs.outputs();
    const [stdout, stderr, stored, ...finished] = await Promise.all(
      [streams[1], streams[2], records, ...outputs.map((o) => o.spill)].map((spill) => spill.finish()));
    const files = outputs.map(({ name }, i) => ({ name, ...finished[i] }));
    done = {
      type: 'done', id, status, totals, files, stdout, stderr, records: stored,
      console: shown, consoleCut, ruleTexts, heap: M.HEAPU8.length,
      firstStructureLine: firstStructure ? firstStructure.line : 0,
      firstStructureMessage: firstStructure ? firstStructure.message : '',
    };
    await pool.drain();
  } catch (e) {
    self.postMessage({ type: 'failed', id, storage: true, message: storageMessage(e) });
    return;
  }
  const { index, buffers } = rows.done();
  done.rows = index;
  self.postMessage(done, buffers);
}

// Line requests use one instance on which no run is started; the data file
// is mounted afresh when another one is asked about.
let idle = null;

function idleInstance(wasm) {
  if (!idle) {
    idle = instance(wasm, { write() {}, records() {}, totals() {} }).then((M) => {
      M.mounted = null;   // {fileId, folder} of the file mounted now
      return M;
    });
    idle.catch(() => { idle = null; });
  }
  return idle;
}

async function line(msg) {
  const { id, record, dataFile, fileId, offset, inputType } = msg;
  const M = await idleInstance(msg.module);
  const name = 'data' + fileId;
  if (!M.mounted || M.mounted.fileId !== fileId) {
    if (M.mounted) {
      M.mounted.folder.close();
      M.FS.unmount(LINE_DIR);
      M.FS.rmdir(LINE_DIR);
    }
    const folder = workFolder(M, { inputs: { [name]: { blob: dataFile, role: 'data file' } }, pool: null, refusal: writesInput });
    M.FS.mkdir(LINE_DIR);
    M.FS.mount(folder.type, {}, LINE_DIR);
    M.mounted = { fileId, folder };
  }
  const got = JSON.parse(M.ccall('web_data_line', 'string', ['string', 'string', 'number', 'number'],
    [record, LINE_DIR + '/' + name, offset, inputType]));
  self.postMessage({ type: 'line', id, found: !!got.found, text: got.text || '', count: got.count || 0,
    fields: got.fields || [], spans: got.spans || [] });
}

self.onmessage = (event) => {
  const msg = event.data;
  const handler = msg.type === 'run' ? run : msg.type === 'line' ? line : null;
  if (!handler) return;
  handler(msg).catch((e) => {
    self.postMessage({ type: 'failed', id: msg.id, message: String((e && e.message) || e) });
  });
};
