// The page's side of the worker (worker.js).  Every run has a worker of its
// own, ended when the run is over, so that all the memory of the run (the
// module's memory, the pieces of the files) is given back at once, not at
// some later garbage collection; cancel ends it at once too.  Each run gets
// a fresh folder of the browser's storage (store.js), the earlier runs'
// cleared.  Requests for a data line go to one worker that stays.
//
// The module (both records) is compiled once, here, and every worker
// instantiates that one compiled module.  The browser first runs WebAssembly code from a quick
// compilation and optimises a function after it has run for a while, but a
// call already running keeps its code; a run's line loop is entered once, so
// it would run unoptimised all through the first run of a record.  A short
// run on the record's sample lines first (warmUp) gets it optimised.

// The sample each record's short first run validates, and how many times
// over (some 3,000 lines).
const WARM_UP = { '71040': 'samples/contract_sample.csv', '71030': 'samples/person_sample.csv' };
const WARM_UP_COPIES = 100;

import { RunStorage, StorageRefusedError } from './store.js';

function fetched(url) {
  return fetch(url).then((r) => {
    if (!r.ok) throw new Error('cannot load ' + url + ': ' + r.status);
    return r;
  });
}

export class Runner {
  constructor(workerUrl = 'worker.js') {
    this.workerUrl = workerUrl;
    this.storage = new RunStorage();
    this.nextId = 1;
    this.compiled = null;       // Promise of the WebAssembly.Module
    this.warmed = {};           // record -> Promise of its first run
    this.runs = new Map();      // id -> {worker, reject}
    this.lines = null;          // the worker for line requests, once asked
    this.pendingLines = new Map();
    this.fileIds = new WeakMap();  // data file -> its number in line requests
  }

  module() {
    if (!this.compiled) {
      this.compiled = fetched('varn.wasm').then((r) => r.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes));
      this.compiled.catch(() => { this.compiled = null; });
    }
    return this.compiled;
  }

  // The record's first run, on its sample lines (once per page).
  warmUp(record) {
    if (!this.warmed[record]) {
      this.warmed[record] = fetched(WARM_UP[record]).then((r) => r.arrayBuffer()).then((bytes) => {
        const file = new File(new Array(WARM_UP_COPIES).fill(bytes), 'warm_up.csv');
        // Nothing of it is kept.
        return this.run({ record, args: [file.name, '-q', '-e0'], dataFile: file, keep: false });
      }).catch(() => null);
    }
    return this.warmed[record];
  }

  worker(onMessage, onFailure) {
    const worker = new Worker(this.workerUrl);
    worker.onmessage = (event) => onMessage(event.data);
    worker.onerror = (event) => {
      event.preventDefault();
      onFailure(new Error('the worker failed: ' + (event.message || 'unknown error')));
    };
    return worker;
  }

  // Runs one validator.  request: {record, args, dataFile, ownFiles,
  // leaveOut} (ownFiles: {name: File}); resolves to the worker's 'done'
  // message (worker.js) with the run's storage folder as `folder`.  A run the worker refuses (two files of
  // one name in the working folder) fails with an error whose `refused` is
  // true and whose message says what to do.
  async run(request, onProgress) {
    const module = await this.module();
    const id = this.nextId++;
    const { keep = true, ...job } = request;
    // (A run whose files are not kept leaves the earlier runs' alone: the
    // page may be showing them.)
    const folder = await this.storage.newRun(keep).catch((e) => {
      throw e.storage ? e : new StorageRefusedError(String((e && e.message) || e));
    });
    const result = new Promise((resolve, reject) => {
      const end = (settle, value) => {
        if (!this.runs.has(id)) return;
        this.runs.get(id).worker.terminate();
        this.runs.delete(id);
        settle(value);
      };
      const worker = this.worker((msg) => {
        if (msg.type === 'progress') {
          if (onProgress) onProgress(msg.bytes, msg.total);
        } else if (msg.type === 'done') {
          end(resolve, { ...msg, folder });
        } else {
          const error = new Error(msg.message);
          error.refused = msg.type === 'refused';
          error.storage = !!msg.storage;
          end(reject, error);
        }
      }, (error) => end(reject, error));
      this.runs.set(id, { worker, reject });
      worker.postMessage({ type: 'run', ...job, module, id, folder });
    });
    result.then(() => this.storage.ended(folder, keep), () => this.storage.ended(folder, false));
    return result;
  }

  // The data line that starts at byte `offset`, cut into its fields.
  async line(record, dataFile, offset, inputType) {
    const module = await this.module();
    if (!this.lines) {
      this.lines = this.worker((msg) => {
        const job = this.pendingLines.get(msg.id);
        if (!job) return;
        this.pendingLines.delete(msg.id);
        if (msg.type === 'line') job.resolve(msg);
        else job.reject(new Error(msg.message));
      }, (error) => {
        for (const job of this.pendingLines.values()) job.reject(error);
        this.pendingLines.clear();
        this.lines.terminate();
        this.lines = null;
      });
    }
    // The worker gets a copy of the File with every request: the number
    // tells it that the file is the one it read the last line of.
    if (!this.fileIds.has(dataFile)) this.fileIds.set(dataFile, this.nextId++);
    const fileId = this.fileIds.get(dataFile);
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pendingLines.set(id, { resolve, reject });
      this.lines.postMessage({ type: 'line', record, module, dataFile, fileId, offset, inputType, id });
    });
  }

  // Stops every run; their requests fail with an error whose `cancelled`
  // is true.
  cancel() {
    const error = new Error('cancelled');
    error.cancelled = true;
    for (const { worker, reject } of this.runs.values()) {
      worker.terminate();
      reject(error);
    }
    this.runs.clear();
  }
}
