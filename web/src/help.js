// The help panel: the shortcuts, every statement and every built-in.
import { REFERENCE } from './reference.js';

function entries(list, id) {
  const dl = document.createElement('dl');
  dl.id = id;
  for (const { form, text } of list) {
    const dt = document.createElement('dt');
    const code = document.createElement('code');
    code.textContent = form;
    dt.append(code);
    const dd = document.createElement('dd');
    dd.textContent = text;
    dl.append(dt, dd);
  }
  return dl;
}

function heading(text) {
  const h = document.createElement('h3');
  h.textContent = text;
  return h;
}

export function fillHelp(container) {
  const shortcuts = document.createElement('ul');
  shortcuts.id = 'help-shortcuts';
  for (const { keys, text } of REFERENCE.shortcuts) {
    const item = document.createElement('li');
    const kbd = document.createElement('kbd');
    kbd.textContent = keys;
    item.append(kbd, ` ${text}`);
    shortcuts.append(item);
  }
  container.append(
    heading('Keys'), shortcuts,
    heading(`Statements (${REFERENCE.statements.length})`), entries(REFERENCE.statements, 'help-statements'),
    heading(`Built-in functions (${REFERENCE.builtins.length})`), entries(REFERENCE.builtins, 'help-builtins'),
  );
}
