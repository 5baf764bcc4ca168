// The page's worker: runs one validator per request in a fresh module
// instance, so that the page stays responsive and a run can be cancelled by
// ending the worker.
//
// Messages from the page:
//   {type: 'run', id, record, args, dataFile, ownFiles, leaveOut}
//       record: '71040' or '71030'; args: the command line after the
//       program name; dataFile: a File (or Blob with a name) read in pieces
//       through WORKERFS; ownFiles: {name: ArrayBuffer} written into the
//       working folder in place of the bundled files; leaveOut: names of
//       bundled files not to put in the working folder.
//   {type: 'line', id, record, dataFile, number, inputType}
//       the data line with that number, cut into the record's fields.
// Messages to the page:
//   {type: 'progress', id, bytes, total}
//   {type: 'done', id, status, stdout, stderr, console, files}
//       status: the exit status; stdout, stderr: the bytes of the two
//       streams; console: [[stream, text], ...] in the order written;
//       files: {name: Uint8Array} of every file the run wrote.
//   {type: 'line', id, found, text, count, fields}: the line's text and the
//       values of its fields as the engine cuts it
//   {type: 'failed', id, message}: the module could not be loaded.
'use strict';

const RECORDS = ['71040', '71030'];
const WORK_DIR = '/work';
const INPUT_DIR = '/input';

// The lookup files of each record, bundled in data/ beside the page.
function bundledNames(record) {
  return [record + 'va.csv', 'subjcode.csv', 'postcode.csv', record + '.bin', record + 'rl.csv'];
}

const compiled = {};   // record -> Promise of its WebAssembly.Module
const bundled = {};    // file name -> Promise of its bytes
const idle = {};       // record -> Promise of an instance for line requests

function fetchBytes(url) {
  return fetch(url).then((r) => {
    if (!r.ok) throw new Error('cannot load ' + url + ': ' + r.status);
    return r.arrayBuffer();
  });
}

function compiledModule(record) {
  if (!compiled[record]) {
    compiled[record] = fetchBytes(record + '.wasm').then((bytes) => WebAssembly.compile(bytes));
    compiled[record].catch(() => { delete compiled[record]; });
  }
  return compiled[record];
}

function bundledFile(name) {
  if (!bundled[name]) {
    bundled[name] = fetchBytes('data/' + name);
    bundled[name].catch(() => { delete bundled[name]; });
  }
  return bundled[name];
}

function factory(record) {
  if (typeof self['create_validator_' + record] !== 'function') importScripts(record + '.js');
  return self['create_validator_' + record];
}

// A fresh instance of the record's program.  `hooks` receive the bytes the
// program writes to standard output and standard error, and its exit status.
async function instance(record, hooks) {
  const wasm = await compiledModule(record);
  const create = factory(record);
  return create({
    thisProgram: record,
    noInitialRun: true,
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(wasm, imports).then((inst) => done(inst, wasm));
      return {};
    },
    preRun: [function (M) {
      M.FS.init(() => null, (c) => hooks.out(1, c), (c) => hooks.out(2, c));
    }],
    print() {},
    printErr() {},
    onExit(status) { hooks.exit(status); },
    // The program ends by exit(): hand the exit back to callMain's caller
    // instead of ending anything else.
    quit(status, toThrow) { throw toThrow; },
  });
}

// A growing byte buffer.
function byteSink() {
  let bytes = new Uint8Array(4096);
  let used = 0;
  return {
    push(b) {
      if (used === bytes.length) {
        const more = new Uint8Array(bytes.length * 2);
        more.set(bytes);
        bytes = more;
      }
      bytes[used++] = b;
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
    out(fd, c) {
      if (c === null || c === undefined) return;
      const sink = sinks[fd];
      const last = order[order.length - 1];
      if (last && last[0] === fd) last[2]++;
      else order.push([fd, sink.length, sink.length + 1]);
      sink.push(c & 255);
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

// The data file is read from the File in pieces of this size, each one
// read in a single call: the program asks for smaller blocks, and each read
// of a File costs far more than its bytes.
const READ_AHEAD = 32 << 20;

function mountDataFile(M, dataFile, onRead) {
  M.FS.mkdir(INPUT_DIR);
  M.FS.mount(M.WORKERFS, { blobs: [{ name: dataFile.name, data: dataFile }] }, INPUT_DIR);
  const node = M.FS.lookupPath(INPUT_DIR + '/' + dataFile.name).node;
  const reader = new FileReaderSync();
  let piece = { start: 0, bytes: new Uint8Array(0) };
  const ops = Object.assign({}, node.stream_ops);
  ops.read = function (stream, buffer, offset, length, position) {
    if (position >= dataFile.size || length <= 0) return 0;
    const end = piece.start + piece.bytes.length;
    if (position < piece.start || position >= end) {
      const chunk = dataFile.slice(position, Math.min(dataFile.size, position + READ_AHEAD));
      piece = { start: position, bytes: new Uint8Array(reader.readAsArrayBuffer(chunk)) };
    }
    const from = position - piece.start;
    const n = Math.min(length, piece.bytes.length - from);
    buffer.set(piece.bytes.subarray(from, from + n), offset);
    // Every read of the data file passes here: the progress by bytes read.
    if (onRead) onRead(position + n);
    return n;
  };
  node.stream_ops = ops;
}

async function run(msg) {
  const { id, record, args, dataFile } = msg;
  const ownFiles = msg.ownFiles || {};
  const leaveOut = new Set(msg.leaveOut || []);
  if (!RECORDS.includes(record)) throw new Error('unknown record ' + record);
  const names = bundledNames(record).filter((n) => !leaveOut.has(n) && !(n in ownFiles));
  const files = await Promise.all(names.map(bundledFile));
  let status = null;
  const collector = consoleCollector();
  const M = await instance(record, { out: collector.out, exit: (s) => { status = s; } });

  M.FS.mkdir(WORK_DIR);
  M.FS.chdir(WORK_DIR);
  const inputs = new Set();
  const put = (name, bytes) => {
    M.FS.writeFile(name, new Uint8Array(bytes));
    inputs.add(name);
  };
  names.forEach((n, i) => put(n, files[i]));
  for (const [name, bytes] of Object.entries(ownFiles)) put(name, bytes);
  if (dataFile) {
    const total = dataFile.size;
    let last = 0;
    mountDataFile(M, dataFile, (bytes) => {
      const now = Date.now();
      if (now - last >= 100 || bytes >= total) {
        last = now;
        self.postMessage({ type: 'progress', id, bytes, total });
      }
    });
    // The data file stands in the working folder under its own name, as
    // it would for the console program (its name is part of the outputs).
    if (!inputs.has(dataFile.name)) M.FS.symlink(INPUT_DIR + '/' + dataFile.name, dataFile.name);
    inputs.add(dataFile.name);
  }

  try {
    M.callMain(args);
  } catch (e) {
    if (!(e && e.name === 'ExitStatus')) throw e;
    if (status === null) status = e.status;
  }

  const written = {};
  for (const name of M.FS.readdir(WORK_DIR)) {
    if (name === '.' || name === '..' || inputs.has(name)) continue;
    const path = WORK_DIR + '/' + name;
    if (M.FS.isFile(M.FS.stat(path).mode)) written[name] = M.FS.readFile(path);
  }
  const out = collector.result();
  self.postMessage({ type: 'done', id, status, ...out, files: written },
    [out.stdout.buffer, out.stderr.buffer, ...Object.values(written).map((f) => f.buffer)]);
}

// Line requests use one instance per record on which no run is started.
function idleInstance(record) {
  if (!idle[record]) {
    idle[record] = instance(record, { out() {}, exit() {} }).then((M) => {
      M.mounted = null;
      return M;
    });
    idle[record].catch(() => { delete idle[record]; });
  }
  return idle[record];
}

async function line(msg) {
  const { id, record, dataFile, number, inputType } = msg;
  const M = await idleInstance(record);
  if (M.mounted !== dataFile) {
    if (M.mounted) M.FS.unmount(INPUT_DIR);
    else M.FS.mkdir(INPUT_DIR);
    M.FS.mount(M.WORKERFS, { blobs: [{ name: 'data', data: dataFile }] }, INPUT_DIR);
    M.mounted = dataFile;
  }
  const got = JSON.parse(M.ccall('web_data_line', 'string', ['string', 'number', 'number'],
    [INPUT_DIR + '/data', number, inputType]));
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
