// The output pane.  Text arrives in chunks from the worker and is drawn at
// most once an animation frame.  Whole lines go into a block of their own
// that later output never touches, so that a frame lays out only what it
// adds; the line still open waits in a last block.  The oldest lines go
// once there are too many, and a frame draws no more than a screenful or
// so of a flood.  The pane says when it can take more, so that the worker
// runs at the pace the page draws.

// What the pane keeps: this many line ends, and about this many characters.
export const OUTPUT_LINES = 5000;
const OUTPUT_CHARS = 1 << 20;
// What one frame adds at most: more comes only from a statement that
// prints a flood of its own, whose older part is dropped.
export const FRAME_LINES = 2000;
const FRAME_CHARS = 64 * 1024;

function lineEnds(text) {
  let n = 0;
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) n += 1;
  return n;
}

// The position behind the n-th line end of text (n >= 1), or -1.
function behindLineEnd(text, n) {
  let at = -1;
  for (let i = 0; i < n; i++) {
    at = text.indexOf('\n', at + 1);
    if (at < 0) return -1;
  }
  return at + 1;
}

// Where to cut text so that at most `lines` line ends and about `chars`
// characters remain behind the cut: a line start unless one line is longer
// than that.
export function keepFrom(text, lines, chars) {
  lines = Math.max(lines, 0);
  chars = Math.max(chars, 0);
  const ends = lineEnds(text);
  let cut = ends > lines ? behindLineEnd(text, ends - lines) : 0;
  if (text.length - cut > chars) {
    const excess = text.length - chars;
    const lineStart = text.indexOf('\n', excess - 1) + 1;
    cut = lineStart > 0 && text.length - lineStart > chars / 2 ? lineStart : excess;
  }
  return Math.min(cut, text.length);
}

export class OutputPane {
  // note: the element that says that earlier output was dropped.
  constructor(element, note) {
    this.element = element;
    this.note = note;
    this.frame = null;
    this.clear();
  }

  clear() {
    if (this.frame !== null) cancelAnimationFrame(this.frame);
    this.frame = null;
    this.pending = '';
    this.pendingDropped = false;
    this.release();
    for (const { block } of this.blocks ?? []) block.remove();
    // Blocks of whole lines, oldest first: {block, lines}.
    this.blocks = [];
    this.lines = 0;
    this.chars = 0;
    // Characters given since the clear, dropped ones included.
    this.given = 0;
    if (!this.open) {
      this.open = document.createElement('span');
      this.element.replaceChildren(this.open);
    }
    if (this.open.textContent) this.open.textContent = '';
    this.note.hidden = true;
  }

  // Queues text for the next frame.  taken() is called at once when nothing
  // was waiting to be drawn, else once it has been.
  append(text, dropped, taken) {
    const backlog = this.pending.length > 0;
    this.pending += text;
    this.given += text.length;
    this.pendingDropped ||= dropped;
    if (backlog) this.waiting.push(taken);
    else taken();
    if (this.frame === null) this.frame = requestAnimationFrame(() => this.flush());
  }

  // Draws what is queued now (the run ended: the last of it must show).
  flush() {
    if (this.frame !== null) cancelAnimationFrame(this.frame);
    this.frame = null;
    if (this.pending) {
      const follow = this.element.scrollTop + this.element.clientHeight >= this.element.scrollHeight - 4;
      this.draw(this.pending);
      this.pending = '';
      this.trim();
      if (follow) this.element.scrollTop = this.element.scrollHeight;
    }
    if (this.pendingDropped) this.note.hidden = false;
    this.pendingDropped = false;
    this.release();
  }

  // Takes the output back to the first `length` characters given since the
  // clear: a run that went back shows what it had printed then.  Only the
  // oldest text is ever dropped, so the end to cut is always there; text
  // dropped before it does not come back.
  truncate(length) {
    this.flush();
    const excess = this.given - Math.max(length, 0);
    if (excess <= 0) return;
    this.given -= excess;
    let rest = this.open.textContent;
    // Blocks the cut reaches into join the open line and are cut with it.
    while (excess > rest.length && this.blocks.length) {
      const { block, lines } = this.blocks.pop();
      block.remove();
      this.lines -= lines;
      this.chars -= block.textContent.length;
      rest = block.textContent + rest;
    }
    rest = rest.slice(0, Math.max(rest.length - excess, 0));
    this.open.textContent = '';
    const whole = rest.lastIndexOf('\n') + 1;
    if (whole > 0) this.draw(rest.slice(0, whole));
    this.open.textContent = rest.slice(whole);
  }

  release() {
    const waiting = this.waiting ?? [];
    this.waiting = [];
    for (const taken of waiting) taken();
  }

  draw(text) {
    let full = this.open.textContent + text;
    const cut = keepFrom(full, FRAME_LINES, FRAME_CHARS);
    if (cut > 0) {
      full = full.slice(cut);
      this.pendingDropped = true;
    }
    const whole = full.lastIndexOf('\n') + 1;
    if (whole > 0) {
      const block = document.createElement('div');
      block.textContent = full.slice(0, whole);
      this.element.insertBefore(block, this.open);
      this.blocks.push({ block, lines: lineEnds(block.textContent) });
      this.lines += this.blocks.at(-1).lines;
      this.chars += whole;
    }
    const rest = full.slice(whole);
    if (this.open.textContent !== rest) this.open.textContent = rest;
  }

  // Drops the oldest lines beyond the bounds: whole blocks, then the front
  // of the first one up to a line start.
  trim() {
    while (this.blocks.length && (this.lines > OUTPUT_LINES || this.chars > OUTPUT_CHARS)) {
      const first = this.blocks[0];
      const text = first.block.textContent;
      const cut = keepFrom(text, first.lines - (this.lines - OUTPUT_LINES), text.length - (this.chars - OUTPUT_CHARS));
      if (cut >= text.length) {
        first.block.remove();
        this.blocks.shift();
      } else {
        first.block.textContent = text.slice(cut);
      }
      const removed = text.slice(0, cut);
      first.lines -= lineEnds(removed);
      this.lines -= lineEnds(removed);
      this.chars -= cut;
      this.note.hidden = false;
    }
  }
}
