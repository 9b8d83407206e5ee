// The variables panel, for someone learning what a program does: every
// variable at each stop with the values that changed since the stop before
// marked, strings shown as literals, and arrays opened element by element,
// a page at a time and in any number of dimensions, with one element read
// by its indices.

// Elements on one page of an array; a grid of rows takes whole rows.
const PAGE = 60;
// An array whose last size is at most this shows as a grid.
const GRID_COLUMNS = 12;

function cell(tag, text, className) {
  const element = document.createElement(tag);
  if (text !== undefined) element.textContent = text;
  if (className) element.className = className;
  return element;
}

function button(text, className, label) {
  const element = cell('button', text, className);
  element.type = 'button';
  if (label) element.setAttribute('aria-label', label);
  return element;
}

// The 1-based indices of element n (from 0), the last index running fastest.
function indicesOf(sizes, n) {
  const result = new Array(sizes.length);
  for (let d = sizes.length - 1; d >= 0; d--) {
    result[d] = (n % sizes[d]) + 1;
    n = Math.floor(n / sizes[d]);
  }
  return result;
}

// One opened array: its grid or list of elements, the pager and the box
// that reads one element.
class ArrayView {
  // source: {elements(name, first, count), read(reference)}, promises of
  // the worker's answers; seen: the values shown before, by index text.
  constructor(variable, source, seen) {
    this.variable = variable;
    this.source = source;
    this.seen = seen;
    const { sizes } = variable;
    this.grid = sizes.length > 1 && sizes.at(-1) <= GRID_COLUMNS;
    this.pageSize = this.grid ? Math.max(1, Math.floor(PAGE / sizes.at(-1))) * sizes.at(-1) : PAGE;
    this.first = 0;
    this.element = cell('div', undefined, 'elements');
    this.element.dataset.of = variable.name;
    this.body = cell('div', undefined, 'element-page');
    this.element.append(this.body, this.pager(), this.inspector());
  }

  pager() {
    const bar = cell('div', undefined, 'pager');
    this.prev = button('‹ Previous', 'prev', `Previous elements of ${this.variable.name}`);
    this.next = button('Next ›', 'next', `Next elements of ${this.variable.name}`);
    this.range = cell('span', '', 'range');
    this.prev.onclick = () => this.turn(-1);
    this.next.onclick = () => this.turn(1);
    bar.append(this.prev, this.range, this.next);
    return bar;
  }

  inspector() {
    const form = cell('form', undefined, 'inspect');
    const label = cell('label');
    const input = cell('input');
    input.placeholder = this.variable.sizes.map((_, i) => i + 1).join(', ');
    input.spellcheck = false;
    label.append(`${this.variable.name}(`, input, ')');
    const output = cell('output');
    form.append(label, button('Show', 'read'), output);
    form.onsubmit = async (e) => {
      e.preventDefault();
      const indices = input.value.split(',').map((s) => s.trim()).join(', ');
      const reference = `${this.variable.name}(${indices})`;
      const value = await this.source.read(reference);
      output.textContent = value === null ? `${reference}: no such element` : `${reference} = ${value}`;
    };
    return form;
  }

  async turn(direction) {
    const first = this.first + direction * this.pageSize;
    if (first < 0 || first >= this.variable.count) return;
    this.first = first;
    this.render(await this.source.elements(this.variable.name, first, this.pageSize));
  }

  // Shows the page that begins at this.first; the first page may come with
  // the stop itself.
  async show() {
    const given = this.variable.elements ?? [];
    const needed = Math.min(this.pageSize, this.variable.count - this.first);
    const values = this.first === 0 && given.length >= needed
      ? given.slice(0, needed)
      : await this.source.elements(this.variable.name, this.first, this.pageSize);
    this.render(values);
  }

  render(values) {
    const { sizes, count } = this.variable;
    const last = this.first + values.length;
    this.range.textContent = `${(this.first + 1).toLocaleString('en')}–${last.toLocaleString('en')} of ${count.toLocaleString('en')}`;
    this.prev.disabled = this.first === 0;
    this.next.disabled = last >= count;
    const entries = values.map((value, i) => ({ value, indices: indicesOf(sizes, this.first + i) }));
    this.body.replaceChildren(this.grid ? this.gridOf(entries) : this.listOf(entries));
  }

  valueCell(tag, { value, indices }) {
    const element = cell(tag);
    const key = indices.join(',');
    element.dataset.index = key;
    element.title = `${this.variable.name}(${indices.join(', ')})`;
    element.append(cell('span', value, 'value'));
    if (this.seen.has(key) && this.seen.get(key) !== value) element.classList.add('changed');
    this.seen.set(key, value);
    return element;
  }

  // Rows of the last index, each headed by the indices in front of it: a
  // table of rows and columns for two dimensions.
  gridOf(entries) {
    const columns = this.variable.sizes.at(-1);
    const table = cell('table', undefined, 'grid');
    const head = table.createTHead().insertRow();
    head.append(cell('th'));
    for (let c = 1; c <= columns; c++) head.append(cell('th', String(c)));
    const body = table.createTBody();
    for (let at = 0; at < entries.length; at += columns) {
      const row = body.insertRow();
      const leading = entries[at].indices.slice(0, -1);
      row.append(cell('th', leading.length === 1 ? String(leading[0]) : `(${leading.join(', ')}, …)`));
      for (const entry of entries.slice(at, at + columns)) row.append(this.valueCell('td', entry));
    }
    return table;
  }

  listOf(entries) {
    const list = cell('ol', undefined, 'flow');
    for (const entry of entries) {
      const item = this.valueCell('li', entry);
      item.prepend(cell('span', `(${entry.indices.join(', ')})`, 'index'));
      list.append(item);
    }
    return list;
  }
}

export class VariablesPanel {
  // caption: the element that says when the values were taken; source as
  // ArrayView takes it.
  constructor(body, caption, source) {
    this.body = body;
    this.caption = caption;
    this.source = source;
    // Arrays the reader opened, kept open from stop to stop.
    this.open = new Set();
    this.reset();
  }

  // A new run: nothing is marked as changed at its first stop.
  reset() {
    this.previous = null;
    this.seen = new Map();
    this.show([], '');
  }

  // variables: [{name, type, array, value, sizes, count, elements}] as the
  // runner lists them; when: 'at line 4', 'at the end', ...
  show(variables, when) {
    this.caption.textContent = variables.length ? when : '';
    this.body.replaceChildren();
    if (variables.length === 0) {
      const row = this.body.insertRow();
      const empty = row.insertCell();
      empty.colSpan = 3;
      empty.className = 'empty';
      empty.textContent = 'No variables';
      return;
    }
    const previous = this.previous;
    this.previous = new Map(variables.filter((v) => !v.array).map((v) => [v.name, v.value]));
    for (const v of variables) {
      const row = this.body.insertRow();
      row.dataset.name = v.name;
      row.insertCell().textContent = v.array ? `${v.name}(${v.sizes.join(', ')})` : v.name;
      row.insertCell().textContent = v.array ? `${v.type} array` : v.type;
      const value = row.insertCell();
      if (!v.array) {
        value.textContent = v.value;
        if (previous && previous.get(v.name) !== v.value) row.classList.add('changed');
        continue;
      }
      this.arrayRow(row, value, v);
    }
  }

  arrayRow(row, value, variable) {
    const toggle = button('', 'expand');
    const label = () => {
      const opened = this.open.has(variable.name);
      toggle.textContent = opened ? 'Hide elements' : `Show ${variable.count.toLocaleString('en')} elements`;
      toggle.setAttribute('aria-expanded', String(opened));
    };
    let detail = null;
    const place = () => {
      detail?.remove();
      detail = null;
      if (!this.open.has(variable.name)) return;
      detail = cell('tr', undefined, 'elements-row');
      const td = detail.insertCell();
      td.colSpan = 3;
      if (!this.seen.has(variable.name)) this.seen.set(variable.name, new Map());
      const view = new ArrayView(variable, this.source, this.seen.get(variable.name));
      td.append(view.element);
      row.after(detail);
      view.show();
    };
    toggle.onclick = () => {
      if (this.open.has(variable.name)) this.open.delete(variable.name);
      else this.open.add(variable.name);
      label();
      place();
    };
    label();
    value.append(toggle);
    place();
  }
}
