// The page's side of the worker (worker.js): one run at a time, progress by
// bytes read, cancel by ending the worker and starting a fresh one.

export class Runner {
  constructor(workerUrl = 'worker.js') {
    this.workerUrl = workerUrl;
    this.nextId = 1;
    this.pending = new Map();   // id -> {resolve, reject, onProgress}
    this.start();
  }

  start() {
    this.worker = new Worker(this.workerUrl);
    this.worker.onmessage = (event) => this.receive(event.data);
    this.worker.onerror = (event) => {
      this.failAll(new Error('the worker failed: ' + (event.message || 'unknown error')));
    };
  }

  receive(msg) {
    const job = this.pending.get(msg.id);
    if (!job) return;
    if (msg.type === 'progress') {
      if (job.onProgress) job.onProgress(msg.bytes, msg.total);
      return;
    }
    this.pending.delete(msg.id);
    if (msg.type === 'failed' || msg.type === 'refused') {
      const error = new Error(msg.message);
      error.refused = msg.type === 'refused';
      job.reject(error);
    } else {
      job.resolve(msg);
    }
  }

  failAll(error) {
    for (const job of this.pending.values()) job.reject(error);
    this.pending.clear();
  }

  send(msg, onProgress) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, onProgress });
      this.worker.postMessage({ ...msg, id });
    });
  }

  // Runs one validator.  request: {record, args, dataFile, ownFiles,
  // leaveOut} (ownFiles: {name: File}); resolves to {status, stdout,
  // stderr, console, files, heap}.  A run the worker refuses (two files of
  // one name in the working folder) fails with an error whose `refused` is
  // true and whose message says what to do.
  run(request, onProgress) {
    return this.send({ type: 'run', ...request }, onProgress);
  }

  // The data line with that number, cut into its fields.
  line(record, dataFile, number, inputType) {
    return this.send({ type: 'line', record, dataFile, number, inputType });
  }

  // Stops whatever the worker is doing; the pending requests fail with
  // an error whose `cancelled` is true.
  cancel() {
    this.worker.terminate();
    const error = new Error('cancelled');
    error.cancelled = true;
    this.failAll(error);
    this.start();
  }
}
