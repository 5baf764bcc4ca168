// The run's working folder as the module's file system: a file system type
// of emscripten's (mounted at the folder) whose files are of two kinds.
//
// - The inputs (the data file, the lookup files): read-only, each read from
//   its File or Blob in pieces.  Opening one for writing, truncating,
//   removing or renaming it ends the run with a Refusal, before anything is
//   changed: the console program would overwrite its own input.
// - The outputs, every file the run makes: held in memory while small, and
//   once past IN_MEMORY bytes written straight into a file of the browser's
//   storage (the origin private file system) through a synchronous access
//   handle, so that no output is ever held whole in memory.
//
// Folders, links and what else a run makes are emscripten's MEMFS ones.  A
// classic script for the run's worker (importScripts).
'use strict';

// Every input is read from its Blob in pieces of this size, each in a
// single call: the program asks for smaller blocks, and each read of a Blob
// costs far more than its bytes.  A piece is freed as soon as the next is
// read, so that the memory the reads take stays at about one piece whatever
// the size of the file.
const INPUT_PIECE = 16 << 20;
// An output stays in memory up to this size.
const IN_MEMORY = 1 << 20;

const S_IFDIR = 0o040000;
const S_IFREG = 0o100000;
const SEEK_CUR = 1;
const SEEK_END = 2;
// The error numbers of the module's C library.
const EINVAL = 28;
const ENOSPC = 51;

class Refusal extends Error {}

// The browser's storage refused to take an output's bytes (its quota, or
// no storage at all).
class StorageRefused extends Error {}

// Frees a piece's bytes now instead of at some later garbage collection
// (the reader's buffers are held until then, also when detached): a
// transfer moves the bytes out of the buffer into a message, and a message
// to a closed port is dropped at once.
const dropped = new MessageChannel();
dropped.port2.close();
function release(buffer) {
  if (buffer.byteLength) dropped.port1.postMessage(null, [buffer]);
}

// The bytes of a view of the module's memory (an Int8Array) as a
// Uint8Array of the same memory: copies between views of one type are
// made as one block, between types byte by byte.
function bytesOf(buffer, offset, length) {
  return new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length);
}

// Reads a Blob in pieces; `onRead(end)` hears how far each read got.
class BlobReader {
  constructor(blob, onRead) {
    this.blob = blob;
    this.onRead = onRead;
    this.piece = { start: 0, bytes: new Uint8Array(0) };
    this.reader = new FileReaderSync();
  }

  get size() { return this.blob.size; }

  read(target, position) {
    if (position >= this.blob.size || target.length <= 0) return 0;
    let { start, bytes } = this.piece;
    if (position < start || position >= start + bytes.length) {
      release(bytes.buffer);
      const end = Math.min(this.blob.size, position + INPUT_PIECE);
      bytes = new Uint8Array(this.reader.readAsArrayBuffer(this.blob.slice(position, end)));
      start = position;
      this.piece = { start, bytes };
    }
    const from = position - start;
    const n = Math.min(target.length, bytes.length - from);
    target.set(bytes.subarray(from, from + n));
    if (this.onRead) this.onRead(position + n);
    return n;
  }

  close() {
    release(this.piece.bytes.buffer);
    this.piece = { start: 0, bytes: new Uint8Array(0) };
  }
}

// Files of the browser's storage, each open through a synchronous access
// handle, opened before the run (opening one is asynchronous, and a run's
// writes are not) and handed to outputs as they grow.
class HandlePool {
  constructor(folder) {
    this.folder = folder;
    this.free = [];
    this.count = 0;
  }

  async fill(n) {
    const names = Array.from({ length: n }, () => 'f' + this.count++);
    const open = async (name) => ({ name, handle: await (await this.folder.getFileHandle(name, { create: true })).createSyncAccessHandle() });
    const opened = await Promise.allSettled(names.map(open));
    for (const o of opened) if (o.status === 'fulfilled') this.free.push(o.value);
    const failed = opened.find((o) => o.status === 'rejected');
    if (failed) throw failed.reason;
  }

  take() { return this.free.pop() || null; }

  give(entry) {
    entry.handle.truncate(0);
    this.free.push(entry);
  }

  // A new storage file of its own for `bytes` (after the run).
  async store(bytes) {
    const name = 'f' + this.count++;
    const file = await this.folder.getFileHandle(name, { create: true });
    const handle = await file.createSyncAccessHandle();
    try {
      writeAll(handle, bytes, 0);
      handle.flush();
    } finally {
      handle.close();
    }
    return name;
  }

  // Closes and removes the files no output took.
  async drain() {
    await Promise.all(this.free.splice(0).map(({ name, handle }) => {
      handle.close();
      return this.folder.removeEntry(name).catch(() => {});
    }));
  }
}

function writeAll(handle, bytes, at) {
  let n;
  try {
    n = handle.write(bytes, { at });
  } catch (e) {
    throw new StorageRefused(String((e && e.name) || e) + ': ' + String((e && e.message) || ''));
  }
  if (n !== bytes.length) throw new StorageRefused('only ' + n + ' of ' + bytes.length + ' bytes were stored');
}

// The bytes of one output: in memory up to IN_MEMORY, then in a file of the
// pool.  (When the pool has no file left, the output stays in memory.)
class Spill {
  constructor(pool) {
    this.pool = pool;
    this.bytes = new Uint8Array(0);
    this.store = null;   // {name, handle} once in storage
    this.size = 0;
  }

  write(src, position) {
    const end = position + src.length;
    if (!this.store && end > IN_MEMORY && this.pool) this.moveToStorage();
    if (this.store) {
      writeAll(this.store.handle, src, position);
    } else {
      if (end > this.bytes.length) {
        const more = new Uint8Array(Math.max(end, Math.min(2 * this.bytes.length, end + IN_MEMORY), 4096));
        more.set(this.bytes.subarray(0, this.size));
        this.bytes = more;
      }
      this.bytes.set(src, position);
    }
    this.size = Math.max(this.size, end);
    return src.length;
  }

  moveToStorage() {
    const entry = this.pool.take();
    if (!entry) return;
    writeAll(entry.handle, this.bytes.subarray(0, this.size), 0);
    this.store = entry;
    this.bytes = new Uint8Array(0);
  }

  read(target, position) {
    if (position >= this.size) return 0;
    const n = Math.min(target.length, this.size - position);
    if (this.store) return this.store.handle.read(target.subarray(0, n), { at: position });
    target.set(this.bytes.subarray(position, position + n));
    return n;
  }

  truncate(size) {
    if (this.store) this.store.handle.truncate(size);
    else if (size > this.size) this.write(new Uint8Array(size - this.size), this.size);
    else this.bytes.fill(0, size, this.size);
    this.size = size;
  }

  // The output is gone (removed, or replaced by a rename).
  release() {
    if (this.store) this.pool.give(this.store);
    this.store = null;
    this.bytes = new Uint8Array(0);
    this.size = 0;
  }

  // After the run: the output as a file of the storage, closed.  Answers
  // {store, size}.
  async finish() {
    if (this.store) {
      this.store.handle.flush();
      this.store.handle.close();
      return { store: this.store.name, size: this.size };
    }
    return { store: await this.pool.store(this.bytes.subarray(0, this.size)), size: this.size };
  }
}

// The attributes of a file node of `size` bytes, as stat shows them.
function attributes(node, size) {
  const time = new Date(node.timestamp);
  return {
    dev: 1, ino: node.id, mode: node.mode, nlink: 1, uid: 0, gid: 0, rdev: 0, size,
    atime: time, mtime: time, ctime: time, blksize: 4096, blocks: Math.ceil(size / 4096),
  };
}

// Where a seek of `stream` on a file of `size` bytes goes (below 0: nowhere).
function seek(stream, offset, whence, size) {
  let position = offset;
  if (whence === SEEK_CUR) position += stream.position;
  else if (whence === SEEK_END) position += size;
  return position;
}

// The working folder's file system type for module M.  inputs: {name:
// {blob, role}} (role: what the file is, for a refusal's message); pool: a
// HandlePool for the outputs, or null (a folder that writes nothing);
// onRead(name, end): a read of an input got that far; refusal(name, role):
// the message of a run that would change that input.  Answers {type,
// outputs(), failure()}: the type to mount, the outputs in the folder
// after the run ([{name, spill}]), and what the storage refused, if it did.
function workFolder(M, { inputs, pool, onRead, refusal }) {
  const FS = M.FS;
  const MEMFS = M.MEMFS;
  let refused = null;   // a StorageRefused met by a write

  const refuse = (node) => { throw new Refusal(refusal(node.input.name, node.input.role)); };
  // An output's storage may refuse its bytes: the run sees a full disk.
  const stored = (work) => {
    try {
      return work();
    } catch (e) {
      if (!(e instanceof StorageRefused)) throw e;
      refused = refused || e;
      throw new FS.ErrnoError(ENOSPC);
    }
  };
  const seekTo = (stream, offset, whence, size) => {
    const position = seek(stream, offset, whence, size);
    if (position < 0) throw new FS.ErrnoError(EINVAL);
    return position;
  };
  const gone = (node) => {
    if (!node || !node.spill) return;
    node.unlinked = true;
    if (!node.openCount) node.spill.release();
  };

  const dirOps = Object.assign({}, MEMFS.node_ops, {
    mknod: (parent, name, mode, dev) => createNode(parent, name, mode, dev),
    rename(node, dir, name) {
      let old = null;
      try { old = FS.lookupNode(dir, name); } catch { /* no such file */ }
      if (node.input) refuse(node);
      if (old && old.input) refuse(old);
      if (old !== node) gone(old);
      MEMFS.node_ops.rename(node, dir, name);
    },
    unlink(parent, name) {
      const node = FS.lookupNode(parent, name);
      if (node.input) refuse(node);
      gone(node);
      MEMFS.node_ops.unlink(parent, name);
    },
  });
  const dirStreamOps = { llseek: MEMFS.stream_ops.llseek };

  const outputNodeOps = {
    getattr: (node) => attributes(node, node.spill.size),
    setattr(node, attr) {
      if (attr.mode !== undefined) node.mode = attr.mode;
      if (attr.timestamp !== undefined) node.timestamp = attr.timestamp;
      if (attr.size !== undefined) stored(() => node.spill.truncate(attr.size));
    },
  };
  const outputStreamOps = {
    open(stream) { stream.node.openCount++; },
    close(stream) {
      const node = stream.node;
      node.openCount--;
      if (node.unlinked && !node.openCount) node.spill.release();
    },
    llseek: (stream, offset, whence) => seekTo(stream, offset, whence, stream.node.spill.size),
    read: (stream, buffer, offset, length, position) =>
      stored(() => stream.node.spill.read(bytesOf(buffer, offset, length), position)),
    write(stream, buffer, offset, length, position) {
      if (!length) return 0;
      stream.node.timestamp = Date.now();
      return stored(() => stream.node.spill.write(bytesOf(buffer, offset, length), position));
    },
  };

  const inputNodeOps = {
    getattr: (node) => attributes(node, node.input.reader.size),
    setattr(node, attr) {
      if (attr.size !== undefined) refuse(node);
      if (attr.mode !== undefined) node.mode = attr.mode;
      if (attr.timestamp !== undefined) node.timestamp = attr.timestamp;
    },
  };
  const inputStreamOps = {
    open(stream) {
      if ((stream.flags & 3) !== 0) refuse(stream.node);   // O_WRONLY or O_RDWR
    },
    llseek: (stream, offset, whence) => seekTo(stream, offset, whence, stream.node.input.reader.size),
    read: (stream, buffer, offset, length, position) =>
      stream.node.input.reader.read(bytesOf(buffer, offset, length), position),
    write: (stream) => refuse(stream.node),
  };

  function createNode(parent, name, mode, dev) {
    if (!FS.isDir(mode) && !FS.isFile(mode)) return MEMFS.createNode(parent, name, mode, dev);
    const node = FS.createNode(parent, name, mode, dev);
    node.timestamp = Date.now();
    if (FS.isDir(mode)) {
      node.node_ops = dirOps;
      node.stream_ops = dirStreamOps;
      node.contents = {};
    } else {
      node.node_ops = outputNodeOps;
      node.stream_ops = outputStreamOps;
      node.spill = new Spill(pool);
      node.openCount = 0;
    }
    if (parent) {
      parent.contents[name] = node;
      parent.timestamp = node.timestamp;
    }
    return node;
  }

  let root = null;
  const type = {
    mount() {
      root = createNode(null, '/', S_IFDIR | 0o777, 0);
      for (const [name, { blob, role }] of Object.entries(inputs)) {
        const node = FS.createNode(root, name, S_IFREG | 0o666, 0);
        node.node_ops = inputNodeOps;
        node.stream_ops = inputStreamOps;
        node.timestamp = blob.lastModified || Date.now();
        node.input = { name, role, reader: new BlobReader(blob, onRead && ((end) => onRead(name, end))) };
        root.contents[name] = node;
      }
      return root;
    },
  };

  return {
    type,
    outputs: () => Object.entries(root.contents)
      .filter(([, node]) => node.spill)
      .map(([name, node]) => ({ name, spill: node.spill })),
    failure: () => refused,
    close() {
      for (const node of Object.values(root.contents)) if (node.input) node.input.reader.close();
    },
  };
}
