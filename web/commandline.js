// The command line that the page's choices amount to, and guesses about a
// data file from its first line.

// The program's defaults, which the command line leaves out.
export const DEFAULTS = { warningLevel: 10, errorLimit: 1000 };

// Numbers of a list the user typed ("3, 7 12"): each word as typed, so
// that the program gives its own answer to a bad one.
export function listWords(text) {
  return String(text || '').split(/[\s,;]+/).filter((w) => w !== '');
}

// The name of the database output file for a batch number when the user
// gives none.
export function defaultDatabaseOutput(batch) {
  return String(Number(batch) || 0).padStart(8, '0') + '.DB';
}

// choice: {dataFileName, inputType ('c', 't' or 'f'), explain, warningLevel,
// errorLimit, country, allowStructure, skipFields, onlyMarked, ignoreRules,
// layout ('' or 'h', 'r', 'uf', 'uc'), verbose, database, batch,
// databaseOutput}.
// Returns the arguments after the program name.
export function buildArgs(choice) {
  const args = [choice.dataFileName || ''];
  if (choice.inputType === 't') args.push('-tt');
  if (choice.inputType === 'f') args.push('-tf');
  if (choice.explain) args.push('-x');
  const level = String(choice.warningLevel ?? '').trim();
  if (level !== '' && level !== String(DEFAULTS.warningLevel)) args.push('-w' + level);
  const limit = String(choice.errorLimit ?? '').trim();
  if (limit !== '' && limit !== String(DEFAULTS.errorLimit)) args.push('-e' + limit);
  if (choice.country) args.push('-g' + choice.country);
  if (choice.allowStructure) args.push('-y');
  if (choice.layout === 'h') args.push('-h');
  if (choice.layout === 'r') args.push('-r');
  if (choice.layout === 'uf') args.push('-uf');
  if (choice.layout === 'uc') args.push('-uc');
  if (choice.verbose) args.push('-v');
  for (const w of listWords(choice.skipFields)) args.push('-i' + w);
  if (choice.onlyMarked) args.push('-n');
  for (const w of listWords(choice.ignoreRules)) args.push('-j' + w);
  if (choice.database) {
    args.push('-f' + (String(choice.batch ?? '').trim() || '0'));
    args.push('-o' + (choice.databaseOutput || defaultDatabaseOutput(choice.batch)));
  }
  return args;
}

// What stops the page from running a choice, in words ('' when nothing
// does): a data file whose name the program would read as a switch, and a
// database output file outside the working folder, which the page could
// not offer.
export function choiceProblem(choice) {
  const name = choice.dataFileName || '';
  if (name.startsWith('-')) {
    return 'The data file\'s name, ' + name + ', starts with "-": the program reads a word that starts so as ' +
      'a switch, not as the name of its data file, and would end with an internal error. Rename the file ' +
      '(for example to data' + name + ') and pick it again.';
  }
  const out = choice.database ? String(choice.databaseOutput || '') : '';
  if (out !== '' && (/[/\\]/.test(out) || out === '.' || out === '..')) {
    return 'The database output file (-o) ' + out + ' names a file outside the working folder, which this page ' +
      'cannot offer for download: give a plain file name, such as ' + defaultDatabaseOutput(choice.batch) + '.';
  }
  return '';
}

// One word as a command prompt needs it: in double quotes when it holds a
// blank or a character the shells treat specially.
export function quoteWord(word) {
  if (word !== '' && /^[A-Za-z0-9_.,:/\\+=@%-]+$/.test(word)) return word;
  return '"' + word.replace(/(["\\$`])/g, '\\$1') + '"';
}

export function commandLine(record, args) {
  return [record, ...args].map(quoteWord).join(' ');
}

// What the first line of a file says about it for certain: {record,
// inputType}, each null when the line does not tell.  `references` are the
// record references ({record: reference}, as the build writes them).  The
// record is told by the record type code at the start: one of the codes
// its first field's valid entries list, or the record's own code; the
// input type by commas or tabs, or by the exact length of the record's
// fixed-length line.
export function guessFromFirstLine(line, references) {
  const text = String(line || '').replace(/\r?\n$/, '').replace(/\r$/, '');
  const start = text.replace(/^"/, '');
  let record = null;
  for (const [name, ref] of Object.entries(references || {})) {
    if (!ref) continue;
    const codes = new Set([ref.record, ...((ref.fields[0] && ref.fields[0].valid_entries) || []).map((e) => e.code)]);
    if ([...codes].some((c) => start.startsWith(c))) record = name;
  }
  let inputType = null;
  if (text.includes(',')) inputType = 'c';
  else if (text.includes('\t')) inputType = 't';
  else if (record && text.length === references[record].record_length) inputType = 'f';
  return { record, inputType };
}
