// The page's worker: runs a validator in a fresh module instance, so that
// the page stays responsive; the page gives every run a worker of its own
// (runner.js) and ends it to cancel the run.
//
// Messages from the page:
//   {type: 'run', id, record, module, args, dataFile, ownFiles, leaveOut}
//       record: '71040' or '71030'; module: the compiled WebAssembly.Module
//       (one for both records); args: the command line after the program
//       name; dataFile: a File (or Blob with a name); ownFiles: {name: Blob}
//       that stand in the working folder in place of the bundled files;
//       leaveOut: names of bundled files not to put there.
//   {type: 'line', id, record, module, dataFile, fileId, offset, inputType}
//       the data line that starts at byte `offset`, cut into the record's
//       fields; fileId: the same number for every request about one file.
// Messages to the page:
//   {type: 'progress', id, bytes, total}
//   {type: 'done', id, status, stdout, stderr, console, files, records, totals, heap}
//       status: the exit status; stdout, stderr: the bytes of the two
//       streams; console: [[stream, text], ...] in the order written;
//       files: {name: Uint8Array} of every file the run wrote; records: the
//       blocks of the run's findings and data structure errors as the
//       library handed them (glue.cpp says their form); totals: what the
//       run came to (glue.cpp's web_totals); heap: the size the module's
//       memory grew to, in bytes.
//   {type: 'line', id, found, text, count, fields}: the line's text and the
//       values of its fields as the engine cuts it
//   {type: 'refused', id, message}: the run would have two files of one
//       name in its working folder (see namesCollide); nothing ran.
//   {type: 'failed', id, message}: a bundled file could not be loaded.
'use strict';

const RECORDS = ['71040', '71030'];
const WORK_DIR = '/work';
const INPUT_DIR = '/input';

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
  const create = factory();
  return create({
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

// Calls web_run with the record and the command line (argv[0] the record,
// as the programs are named); answers the exit status.
function runValidator(M, record, args) {
  const words = [record, ...args];
  const pointers = words.map((w) => {
    const n = M.lengthBytesUTF8(w) + 1;
    const p = M._malloc(n);
    M.stringToUTF8(w, p, n);
    return p;
  });
  const argv = M._malloc(4 * pointers.length);
  pointers.forEach((p, i) => { M.HEAPU32[(argv >> 2) + i] = p; });
  const code = M._malloc(M.lengthBytesUTF8(record) + 1);
  M.stringToUTF8(record, code, M.lengthBytesUTF8(record) + 1);
  return M._web_run(code, words.length, argv);
}

// A growing byte buffer.
function byteSink() {
  let bytes = new Uint8Array(4096);
  let used = 0;
  return {
    append(block) {
      if (used + block.length > bytes.length) {
        const more = new Uint8Array(Math.max(bytes.length * 2, used + block.length));
        more.set(bytes.subarray(0, used));
        bytes = more;
      }
      bytes.set(block, used);
      used += block.length;
    },
    get length() { return used; },
    slice(from, to) { return bytes.slice(from, to); },
  };
}

// Collects the bytes of standard output and standard error, and the order
// in which the two were written, as a console shows them.
function consoleCollector() {
  const sinks = { 1: byteSink(), 2: byteSink() };
  const order = [];  // [fd, from, to] runs of one stream
  return {
    write(fd, block) {
      if (!block.length) return;
      const sink = sinks[fd];
      const last = order[order.length - 1];
      if (last && last[0] === fd) last[2] += block.length;
      else order.push([fd, sink.length, sink.length + block.length]);
      sink.append(block);
    },
    result() {
      const dec = new TextDecoder('latin1');
      return {
        stdout: sinks[1].slice(0, sinks[1].length),
        stderr: sinks[2].slice(0, sinks[2].length),
        console: order.map(([fd, from, to]) =>
          [fd === 1 ? 'stdout' : 'stderr', dec.decode(sinks[fd].slice(from, to))]),
      };
    },
  };
}

// Every input file (the data file, the lookup files) is read from its Blob
// in pieces of this size, each in a single call: the program asks for
// smaller blocks, and each read of a Blob costs far more than its bytes.
// A piece is freed as soon as the next is read, so that the memory the
// reads take stays at about one piece whatever the size of the file.
const PIECE = 16 << 20;

// Mounts the blobs ({name: Blob}) read-only in INPUT_DIR, each file's reads
// served from one piece at a time.  `onRead(name, bytes)` hears how far
// each read got.
function mountInputs(M, blobs, onRead) {
  M.FS.mkdir(INPUT_DIR);
  M.FS.mount(M.WORKERFS, { blobs: Object.entries(blobs).map(([name, data]) => ({ name, data })) }, INPUT_DIR);
  const reader = new FileReaderSync();
  for (const [name, blob] of Object.entries(blobs)) {
    const node = M.FS.lookupPath(INPUT_DIR + '/' + name).node;
    let piece = { start: 0, bytes: new Int8Array(0) };
    const ops = Object.assign({}, node.stream_ops);
    ops.read = function (stream, buffer, offset, length, position) {
      if (position >= blob.size || length <= 0) return 0;
      if (position < piece.start || position >= piece.start + piece.bytes.length) {
        release(piece.bytes.buffer);
        const chunk = blob.slice(position, Math.min(blob.size, position + PIECE));
        // The program's memory comes as an Int8Array: from a view of the
        // same type the bytes are copied as one block, from another type
        // one by one, several times slower.
        piece = { start: position, bytes: new Int8Array(reader.readAsArrayBuffer(chunk)) };
      }
      const from = position - piece.start;
      const n = Math.min(length, piece.bytes.length - from);
      buffer.set(piece.bytes.subarray(from, from + n), offset);
      if (onRead) onRead(name, position + n);
      return n;
    };
    node.stream_ops = ops;
  }
}

// Frees a piece's bytes now instead of at some later garbage collection
// (the reader's buffers are held until then, also when detached): a
// transfer moves the bytes out of the buffer into a message, and a message
// to a closed port is dropped at once.
const dropped = new MessageChannel();
dropped.port2.close();
function release(buffer) {
  if (buffer.byteLength) dropped.port1.postMessage(null, [buffer]);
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

class Refusal extends Error {}

// Makes the program's writing or removing of any of its inputs (`inputs`:
// {name: what it is}, each a link in the working folder) end the run with a
// Refusal, before anything is changed.
function guardInputs(M, inputs) {
  const links = new Map(Object.entries(inputs).map(([name, role]) =>
    [M.FS.lookupPath(WORK_DIR + '/' + name, { follow: false }).node, [name, role]]));
  const refuse = (path) => {
    let node = null;
    try { node = M.FS.lookupPath(path, { follow: false }).node; } catch { /* no such file */ }
    if (links.has(node)) throw new Refusal(writesInput(...links.get(node)));
  };
  const { open, unlink } = M.FS;
  M.FS.open = function (path, flags, ...rest) {
    const bits = typeof flags === 'string' ? M.FS.modeStringToFlags(flags) : flags;
    if (typeof path === 'string' && (bits & 3) !== 0) refuse(path);   // O_WRONLY or O_RDWR
    return open.call(this, path, flags, ...rest);
  };
  M.FS.unlink = function (path, ...rest) {
    refuse(path);
    return unlink.call(this, path, ...rest);
  };
}

async function run(msg) {
  const { id, record, args, dataFile } = msg;
  const ownFiles = msg.ownFiles || {};
  const leaveOut = new Set(msg.leaveOut || []);
  if (!RECORDS.includes(record)) throw new Error('unknown record ' + record);
  // The lookup files of the working folder: the bundled ones, the user's
  // own in place of them.
  const roles = bundledFiles(record);
  const inputs = {};   // name -> what it is
  for (const name of Object.keys(roles)) if (!leaveOut.has(name)) inputs[name] = roles[name];
  for (const name of Object.keys(ownFiles)) inputs[name] = roles[name] || 'file';
  if (dataFile) {
    const refusal = badName(dataFile.name) || (dataFile.name in inputs && namesCollide(dataFile.name, inputs[dataFile.name]));
    if (refusal) {
      self.postMessage({ type: 'refused', id, message: refusal });
      return;
    }
  }
  const blobs = {};
  const bundledNames = Object.keys(inputs).filter((n) => !(n in ownFiles));
  (await Promise.all(bundledNames.map(bundledFile))).forEach((b, i) => { blobs[bundledNames[i]] = b; });
  Object.assign(blobs, ownFiles);
  if (dataFile) {
    blobs[dataFile.name] = dataFile;
    inputs[dataFile.name] = 'data file';
  }

  const collector = consoleCollector();
  const records = [];
  let totals = null;
  const M = await instance(msg.module, {
    write: collector.write,
    records: (bytes) => records.push(bytes.slice()),
    totals: (t) => { totals = t; },
  });
  const total = dataFile ? dataFile.size : 0;
  let last = 0;
  mountInputs(M, blobs, (name, bytes) => {
    if (!dataFile || name !== dataFile.name) return;
    // Every read of the data file passes here: the progress by bytes read.
    const now = Date.now();
    if (now - last >= 100 || bytes >= total) {
      last = now;
      self.postMessage({ type: 'progress', id, bytes, total });
    }
  });
  // Every input stands in the working folder under its own name, as it
  // would for the console program (the data file's name is part of the
  // outputs).
  M.FS.mkdir(WORK_DIR);
  M.FS.chdir(WORK_DIR);
  for (const name of Object.keys(blobs)) M.FS.symlink(INPUT_DIR + '/' + name, name);
  guardInputs(M, inputs);

  let status;
  try {
    status = runValidator(M, record, args);
  } catch (e) {
    if (e instanceof Refusal) {
      self.postMessage({ type: 'refused', id, message: e.message });
      return;
    }
    throw e;
  }

  const written = {};
  for (const name of M.FS.readdir(WORK_DIR)) {
    if (name === '.' || name === '..' || name in blobs) continue;
    const path = WORK_DIR + '/' + name;
    if (M.FS.isFile(M.FS.stat(path).mode)) written[name] = M.FS.readFile(path);
  }
  const out = collector.result();
  self.postMessage({ type: 'done', id, status, ...out, files: written, records, totals, heap: M.HEAPU8.length },
    [out.stdout.buffer, out.stderr.buffer, ...Object.values(written).map((f) => f.buffer),
      ...records.map((b) => b.buffer)]);
}

// Line requests use one instance on which no run is started; the data file
// is mounted afresh when another one is asked about.
let idle = null;

function idleInstance(wasm) {
  if (!idle) {
    idle = instance(wasm, { write() {}, records() {}, totals() {} }).then((M) => {
      M.mounted = null;   // the fileId of the file mounted now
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
  if (M.mounted !== fileId) {
    if (M.mounted !== null) {
      M.FS.unmount(INPUT_DIR);
      M.FS.rmdir(INPUT_DIR);
    }
    mountInputs(M, { [name]: dataFile });
    M.mounted = fileId;
  }
  const got = JSON.parse(M.ccall('web_data_line', 'string', ['string', 'string', 'number', 'number'],
    [record, INPUT_DIR + '/' + name, offset, inputType]));
  self.postMessage({ type: 'line', id, found: !!got.found, text: got.text || '', count: got.count || 0,
    fields: got.fields || [] });
}

self.onmessage = (event) => {
  const msg = event.data;
  const handler = msg.type === 'run' ? run : msg.type === 'line' ? line : null;
  if (!handler) return;
  handler(msg).catch((e) => {
    self.postMessage({ type: 'failed', id: msg.id, message: String((e && e.message) || e) });
  });
};
