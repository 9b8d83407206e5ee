// The call stack panel: at each stop, the GOSUBs that have not returned and
// the FOR loops that have not ended, innermost first, each with its line;
// clicking one shows that line in the editor.

// Characters of a program line shown beside its number.
const SHOWN_LINE = 60;

function element(tag, text, className) {
  const e = document.createElement(tag);
  if (text !== undefined) e.textContent = text;
  if (className) e.className = className;
  return e;
}

function shortened(text) {
  const line = (text ?? '').trim();
  return line.length <= SHOWN_LINE ? line : `${line.slice(0, SHOWN_LINE)}…`;
}

export class CallStackPanel {
  // container: the panel's element; caption: the element that says when
  // the stack was taken; onShowLine(line) when a frame is clicked.
  constructor(container, caption, onShowLine) {
    this.container = container;
    this.caption = caption;
    this.onShowLine = onShowLine;
    this.reset();
  }

  // Before a run has stopped anywhere.
  reset() {
    this.caption.textContent = '';
    this.container.replaceChildren(element('p', 'Shown when the program pauses.', 'empty'));
  }

  // stack: {gosubs: [{line}], loops: [{counter, limit, step, line}]} as the
  // runner gives it; lines: the program's lines as it ran; variables: the
  // stop's variables, for the counters' values; when: 'in front of line 4'...
  show(stack, lines, variables, when) {
    const gosubs = stack?.gosubs ?? [];
    const loops = stack?.loops ?? [];
    this.caption.textContent = when;
    if (gosubs.length === 0 && loops.length === 0) {
      this.container.replaceChildren(element('p', 'No GOSUB waits for its RETURN and no FOR loop runs.', 'empty'));
      return;
    }
    const values = new Map(variables.filter((v) => !v.array).map((v) => [v.name, v.value]));
    const parts = [];
    if (gosubs.length) {
      parts.push(element('h3', 'GOSUB, innermost first'));
      parts.push(this.list('callstack-gosubs', gosubs.map(({ line }) =>
        this.frame(line, lines[line - 1], 'returns behind it'))));
    }
    if (loops.length) {
      parts.push(element('h3', 'FOR, innermost first'));
      parts.push(this.list('callstack-loops', loops.map(({ counter, limit, step, line }) => {
        const now = values.has(counter) ? `${counter} = ${values.get(counter)}` : counter;
        return this.frame(line, lines[line - 1], `${now}, to ${limit} step ${step}`);
      })));
    }
    this.container.replaceChildren(...parts);
  }

  list(id, items) {
    const ol = element('ol');
    ol.id = id;
    ol.append(...items);
    return ol;
  }

  // One frame: a button with the line's number and text, and what the
  // frame adds to it.
  frame(line, text, detail) {
    const item = element('li');
    item.dataset.line = String(line);
    const show = element('button', undefined, 'frame');
    show.type = 'button';
    show.title = `Show line ${line} in the program`;
    show.append(element('span', `line ${line}`, 'where'), element('code', shortened(text)));
    show.onclick = () => this.onShowLine(line);
    item.append(show, element('span', detail, 'detail'));
    return item;
  }
}
