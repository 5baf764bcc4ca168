// The browser's storage of the page's runs: the origin private file system,
// where each run's outputs, console and records are written as the run goes
// (worker.js) and read from on demand (the error table, the downloads).
//
//   varn-page/
//     session-ID/      one for each open page, held by a lock of that name
//       run-N/         the files of one run
//
// A new run clears the runs before it; a page that closes clears its own
// folder, and every page that opens clears the folders of pages that are no
// longer open (whose lock nobody holds), so that nothing outlives a page
// for long even when the browser ends it without a word.

const ROOT = 'varn-page';

// Why the storage cannot be used, or '' when it can.  (Whether a worker
// can write to it shows only in a worker: worker.js says so.)
function unsupported() {
  if (!(globalThis.navigator && navigator.storage && navigator.storage.getDirectory)) {
    return 'this browser has no origin private file system';
  }
  return '';
}

export class StorageRefusedError extends Error {
  constructor(reason) {
    super('The browser refused this page the storage it keeps each run\'s files in (' + reason + '). ' +
      'Allow this site to store data (a private window may not), free some disk space, and reload the page.');
    this.storage = true;
  }
}

export class RunStorage {
  constructor() {
    this.root = null;
    this.session = null;
    this.runs = 0;
    this.going = new Set();   // the folders of the runs going on
    this.ready = null;
  }

  // The session's folder, made once; rejects with a StorageRefusedError.
  open() {
    if (!this.ready) {
      this.ready = (async () => {
        const why = unsupported();
        if (why) throw new StorageRefusedError(why);
        try {
          this.root = await (await navigator.storage.getDirectory()).getDirectoryHandle(ROOT, { create: true });
          const name = 'session-' + crypto.randomUUID();
          await new Promise((held) => {
            navigator.locks.request(ROOT + '/' + name, () => {
              held();
              return new Promise(() => {});   // held as long as the page is open
            });
          });
          this.session = await this.root.getDirectoryHandle(name, { create: true });
          this.sessionName = name;
        } catch (e) {
          throw new StorageRefusedError(String((e && e.message) || e));
        }
        await this.clearClosedPages();
        return this.session;
      })();
      this.ready.catch(() => { this.ready = null; });
    }
    return this.ready;
  }

  async clearClosedPages() {
    const held = new Set(((await navigator.locks.query()).held || []).map((l) => l.name));
    for await (const name of this.root.keys()) {
      if (name !== this.sessionName && !held.has(ROOT + '/' + name)) {
        await this.root.removeEntry(name, { recursive: true }).catch(() => {});
      }
    }
  }

  // Removes every run of this page but those going on.  (A run whose
  // worker has just been ended may still hold its files for a moment:
  // those go at the next clearing.)
  async clearRuns() {
    const session = await this.open();
    const names = [];
    for await (const name of session.keys()) if (!this.going.has(name)) names.push(name);
    for (const name of names) {
      await session.removeEntry(name, { recursive: true }).catch(() => this.remove(name));
    }
  }

  // A new, empty folder for a run, the earlier runs cleared (unless
  // `clear` is false).
  async newRun(clear = true) {
    if (clear) await this.clearRuns();
    const name = 'run-' + ++this.runs;
    this.going.add(name);
    return (await this.open()).getDirectoryHandle(name, { create: true });
  }

  // The run of that folder is over; its files are kept (for the page to
  // show) or removed.
  ended(folder, keep) {
    this.going.delete(folder.name);
    if (!keep) this.remove(folder.name);
  }

  // Removes a run's folder; while the worker of a run just ended still
  // holds its files, tries again a little later.
  remove(name, tries = 20) {
    this.session.removeEntry(name, { recursive: true }).catch((e) => {
      if (e && e.name === 'NotFoundError') return;
      if (tries > 1) setTimeout(() => this.remove(name, tries - 1), 250);
    });
  }

  // The File of a run's storage file.
  static async file(folder, store) {
    return (await folder.getFileHandle(store)).getFile();
  }

  // The page is closing: its folder goes (as far as the browser lets a
  // closing page finish).
  closing() {
    if (this.root && this.sessionName) this.root.removeEntry(this.sessionName, { recursive: true }).catch(() => {});
  }
}
