// The page's small helpers for the document.

export const $ = (id) => document.getElementById(id);

// An element: h('li', {className: 'x', onclick: f, 'aria-label': 'y'},
// 'text', child, ...).  Keys with a dash (aria-*, data-*) are attributes,
// keys starting with "on" listeners, the others properties; children are
// nodes or text, and null or false ones are left out.
export function h(tag, props = {}, ...children) {
  const el = document.createElement(tag);
  for (const [key, value] of Object.entries(props || {})) {
    if (value === undefined || value === null) continue;
    if (key.startsWith('on') && typeof value === 'function') el.addEventListener(key.slice(2), value);
    else if (key.includes('-')) el.setAttribute(key, String(value));
    else el[key] = value;
  }
  for (const child of children.flat(Infinity)) {
    if (child === null || child === undefined || child === false) continue;
    el.append(child);
  }
  return el;
}

// What a screen reader says next (the page's one polite live region).
export function announce(text) {
  const region = $('announce');
  region.textContent = '';
  // A change after a moment, so that the same words twice are said twice.
  setTimeout(() => { region.textContent = text; }, 50);
}

export const number = (n) => Number(n).toLocaleString('en');

// Downloads a File or Blob under a name, without reading it.
export function download(name, blob) {
  const url = URL.createObjectURL(blob);
  const a = h('a', { href: url, download: name, hidden: true });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}
