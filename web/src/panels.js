// The page's read-only views: program output, variables and the status line.

// Output beyond this many characters drops its oldest part, so that a
// program printing in an endless loop cannot exhaust the page.
const OUTPUT_LIMIT = 100000;

export class OutputPane {
  constructor(element) {
    this.element = element;
    this.clear();
  }

  clear() {
    this.text = '';
    this.trimmed = false;
    this.element.textContent = '';
  }

  append(text, trimmedBefore = false) {
    if (!text) return;
    this.text += text;
    if (trimmedBefore || this.text.length > OUTPUT_LIMIT) {
      this.text = this.text.slice(-OUTPUT_LIMIT);
      this.trimmed = true;
    }
    this.element.textContent = (this.trimmed ? '[earlier output dropped]\n' : '') + this.text;
    this.element.scrollTop = this.element.scrollHeight;
  }
}

export class VariablesPanel {
  constructor(body) {
    this.body = body;
    this.show([]);
  }

  // variables: [{name, type, array, value, sizes}] as the runner lists them.
  show(variables) {
    this.body.replaceChildren();
    if (variables.length === 0) {
      const row = this.body.insertRow();
      const cell = row.insertCell();
      cell.colSpan = 3;
      cell.className = 'empty';
      cell.textContent = 'No variables';
      return;
    }
    for (const v of variables) {
      const row = this.body.insertRow();
      row.dataset.name = v.name;
      row.insertCell().textContent = v.array ? `${v.name}(${v.sizes.join(', ')})` : v.name;
      row.insertCell().textContent = v.array ? `${v.type} array` : v.type;
      row.insertCell().textContent = v.array ? (v.value || '…') : v.value;
    }
  }
}

export class StatusLine {
  constructor(element) {
    this.element = element;
  }

  // kind: 'info', 'running', 'paused', 'done', 'error' or 'warning'.
  show(text, kind = 'info') {
    this.element.textContent = text;
    this.element.dataset.kind = kind;
  }
}
