// The status line, and the hint that may stand beside it.
export class StatusLine {
  constructor(element, hint) {
    this.element = element;
    this.hint = hint;
  }

  // kind: 'info', 'running', 'paused', 'waiting', 'done', 'error' or 'warning'.
  show(text, kind = 'info', hint = '') {
    this.element.textContent = text;
    this.element.dataset.kind = kind;
    this.hint.textContent = hint;
    this.hint.hidden = !hint;
  }
}
