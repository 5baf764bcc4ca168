// The records of a run as the module hands them over (glue.cpp writes
// them): each finding and each data structure error, and once a rule the
// texts the run loaded for it.  A classic script, so that the run's worker
// (importScripts) and the table's worker and the tests (import) share it;
// it defines globalThis.varnRecords.
(function () {
  'use strict';

  const HEADER = 44;
  const NOT_LOADED = 0xffffffff;
  const FINDING = 1;
  const STRUCTURE = 2;
  const RULE_TEXTS = 3;

  // Bytes as text, each byte the character of that code (0x80 to 0xFF as
  // their Latin-1 characters: a TextDecoder of "latin1" decodes them as
  // Windows-1252 does).
  function latin1(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return s;
  }

  // The record at `at` of `bytes` (a Uint8Array): its size, kind and
  // numbers, and its three texts (null where the run did not load one).
  function read(bytes, at) {
    const v = new DataView(bytes.buffer, bytes.byteOffset + at, HEADER);
    const size = v.getUint32(0, true);
    const texts = [];
    let p = at + HEADER;
    for (const o of [32, 36, 40]) {
      const n = v.getUint32(o, true);
      if (n === NOT_LOADED) {
        texts.push(null);
        continue;
      }
      texts.push(latin1(bytes.subarray(p, p + n)));
      p += n;
    }
    return {
      size,
      kind: v.getUint8(4),
      isError: v.getUint8(5) === 1,
      field: v.getUint16(6, true),
      rule: v.getUint32(8, true),
      severity: v.getInt32(12, true),
      line: v.getFloat64(16, true),
      offset: v.getFloat64(24, true),
      texts,
    };
  }

  // Where text number `which` (0, 1 or 2) of the record at `at` of `view`
  // (a DataView) starts; its length is textLength's.  (Numbers, not
  // objects: a sort reads the texts of millions of records.)
  function textStart(view, at, which) {
    let p = at + HEADER;
    for (let i = 0; i < which; i++) {
      const n = view.getUint32(at + 32 + 4 * i, true);
      if (n !== NOT_LOADED) p += n;
    }
    return p;
  }
  function textLength(view, at, which) {
    const n = view.getUint32(at + 32 + 4 * which, true);
    return n === NOT_LOADED ? 0 : n;
  }

  globalThis.varnRecords = { HEADER, FINDING, STRUCTURE, RULE_TEXTS, latin1, read, textStart, textLength };
})();
