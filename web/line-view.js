// The line view: the data line of the selected row as the engine reads it
// (from its byte offset in the data file), the broken field marked in the
// line and in the list of the record's fields, and the rule's long message.
import { $, h } from './dom.js';

const INPUT_TYPES = { c: 1, t: 2, f: 3 };
let shown = null;   // the row the view shows or is reading

// The line view empty, so that nothing of the line shown before stands
// beside the title of the next one while it is read.
export function clearLine() {
  shown = null;
  $('lineview-title').textContent = '';
  $('lineoffset').textContent = '';
  $('linemessage').textContent = '';
  $('linetext').replaceChildren();
  $('linefields').tBodies[0].replaceChildren();
}

export function hideLine() {
  clearLine();
  $('lineview').hidden = true;
}

function title(row) {
  if (row.kind === 'structure') return 'Line ' + row.line.toLocaleString('en') + ', data structure error';
  return 'Line ' + row.line.toLocaleString('en') + ', field ' + row.field + ' ' + row.name + ', rule ' + row.rule;
}

// The line's text with the span [start, start + length) marked.
function markedText(text, span) {
  if (!span || span[0] < 0) return [text];
  const [start, length] = span;
  return [text.slice(0, start), h('mark', { className: 'broken' }, text.slice(start, start + length) || '\u200b',
    h('span', { className: 'visually-hidden' }, ' (the broken field)')), text.slice(start + length)];
}

// Shows the row's line; `run`: {runner, record, dataFile, inputType, ref}.
export async function showLine(run, row) {
  $('lineview').hidden = false;
  clearLine();
  shown = row;
  $('lineview-title').textContent = title(row);
  $('lineoffset').textContent = 'It starts at byte ' + row.offset.toLocaleString('en') + ' of the data file.';
  $('linemessage').textContent = row.kind === 'structure' ? row.message
    : (row.message ? 'Rule ' + row.rule + ': ' + row.message : '');
  if (!run.dataFile) return;
  const got = await run.runner.line(run.record, run.dataFile, row.offset, INPUT_TYPES[run.inputType] || 1);
  if (shown !== row) return;
  const broken = row.kind === 'structure' ? -1 : row.field - 1;
  $('linetext').replaceChildren(...(got.found ? markedText(got.text, got.spans[broken]) : ['(the file has no such line)']));
  const fields = run.ref ? run.ref.fields : got.fields.map((_, i) => ({ number: i + 1, name: '', holds: '' }));
  const rows = fields.map((f, i) => {
    const isBroken = i === broken;
    const pos = run.inputType === 'f' && f.start ? f.start + '-' + (f.start + f.width - 1) : '';
    return h('tr', { className: isBroken ? 'broken' : '' },
      h('td', {}, String(f.number)),
      h('th', { scope: 'row' }, f.name, isBroken ? h('span', { className: 'visually-hidden' }, ' (broken field)') : null),
      h('td', {}, pos),
      h('td', { className: 'value' }, got.fields[i] ?? ''),
      h('td', {}, f.holds || ''));
  });
  $('linefields').tBodies[0].replaceChildren(...rows);
}
