// The Rules view: every rule of a record, from its record reference.
import { $, h } from './dom.js';
import { reference } from './references.js';

export async function showRules() {
  const record = $('rules-record').value;
  const find = $('rules-filter').value.trim().toLowerCase();
  const ref = await reference(record);
  if (record !== $('rules-record').value || find !== $('rules-filter').value.trim().toLowerCase()) return;
  const body = $('rules').tBodies[0];
  if (!ref) {
    $('rules-info').textContent = 'The record reference of ' + record + ' could not be loaded: reload the page.';
    body.replaceChildren();
    return;
  }
  const rows = ref.rules.filter((r) => !find ||
    [r.rule, r.name, r.field, r.short_text, r.message].join(' ').toLowerCase().includes(find));
  $('rules-info').textContent = rows.length + ' of ' + ref.rules.length + ' rules of ' + record +
    ', rules version ' + ref.rules_version;
  body.replaceChildren(...rows.map((r) => h('tr', { className: r.severity <= 9 ? 'warning' : '' },
    h('th', { scope: 'row' }, String(r.rule)),
    h('td', {}, r.field + ' ' + r.name),
    h('td', {}, String(r.severity)),
    h('td', {}, r.short_text),
    h('td', {}, r.message))));
}
