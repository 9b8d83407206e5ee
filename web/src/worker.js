// The interpreter's thread: runs the program in short slices so that the
// page stays responsive and a Stop is read between two slices.  A slice
// that printed runs on only once the page has taken its output, so a
// program that prints without end goes at the pace the page can show it.
import { Runner } from './runner.js';

/* global importScripts, createYBasic */
importScripts('ybasic.js');

// Milliseconds of interpreting before the worker looks at its messages.
const SLICE_MS = 15;
// Lines of one slice's output sent to the page at most: the page draws no
// more in one frame.  A slice ends after a few hundred lines (the session
// sees to it), so only a statement that prints more loses lines here.
const OUTPUT_LINES = 2000;

let runner = null;
let mode = 'run';
let timer = null;
// Whether the program runs, as opposed to paused, waiting, ended or stopped.
let running = false;
// Whether the program waits for a line of input, which lets it run on.
let waiting = false;
// The output sent and not yet taken by the page.
let unacknowledged = false;

const ready = createYBasic().then(
  (module) => {
    runner = new Runner(module);
    postMessage({ kind: 'ready', memoryLimit: module.MEMORY_LIMIT });
  },
  (error) => postMessage({ kind: 'fatal', message: `The interpreter did not load: ${error}` }),
);

// The last lines of a text, cut at a line start.
function lastLines(text, lines) {
  let at = text.length;
  // A line end at the very end closes the last line, it opens none.
  if (text.endsWith('\n')) at -= 1;
  for (let n = 0; n < lines; n++) {
    const lineEnd = at > 0 ? text.lastIndexOf('\n', at - 1) : -1;
    if (lineEnd < 0) return text;
    at = lineEnd;
  }
  return text.slice(at + 1);
}

// Sends what the program printed; true when there was something.
function flushOutput() {
  const { text, dropped } = runner.takeOutput();
  if (!text && !dropped) return false;
  const kept = lastLines(text, OUTPUT_LINES);
  postMessage({ kind: 'output', text: kept, dropped: dropped || kept.length < text.length });
  unacknowledged = true;
  return true;
}

function report(event) {
  flushOutput();
  postMessage(event);
}

function schedule() {
  if (running && timer === null && !unacknowledged) timer = setTimeout(slice, 0);
}

function cancel() {
  if (timer !== null) clearTimeout(timer);
  timer = null;
}

function slice() {
  timer = null;
  let event;
  try {
    event = runner.advance(mode, performance.now() + SLICE_MS);
  } catch (error) {
    // The module itself failed (out of memory, say): it cannot go on.
    postMessage({ kind: 'fatal', message: `The interpreter failed: ${error}` });
    return;
  }
  flushOutput();
  if (event) {
    running = false;
    waiting = event.kind === 'waiting';
    postMessage(event);
  } else {
    schedule();
  }
}

const commands = {
  start(message) {
    cancel();
    unacknowledged = false;
    running = false;
    waiting = false;
    const failed = runner.start(message.program, message.input, message.breakpoints);
    if (failed) return report(failed);
    mode = message.mode;
    running = true;
    schedule();
  },
  resume(message) {
    if (!runner.active) return;
    mode = message.mode;
    running = true;
    waiting = false;
    schedule();
  },
  // A line typed for INPUT; a run waiting for it goes on as it went before.
  input(message) {
    if (!runner.active) return;
    runner.addInput(message.line);
    if (!waiting) return;
    waiting = false;
    running = true;
    schedule();
  },
  stop() {
    cancel();
    running = false;
    waiting = false;
    if (runner.active) report(runner.stop());
    else postMessage({ kind: 'idle' });
  },
  // The page has shown the output sent last.
  taken() {
    unacknowledged = false;
    schedule();
  },
  breakpoints(message) {
    if (runner.active) runner.setBreakpoints(message.lines);
  },
  // A page of an array's elements, or one value, of the run that paused or
  // ended last.
  elements(message) {
    const value = running ? [] : runner.elements(message.name, message.first, message.count);
    postMessage({ kind: 'answer', id: message.id, value });
  },
  read(message) {
    const value = running ? null : runner.read(message.reference);
    postMessage({ kind: 'answer', id: message.id, value });
  },
  // An expression's value in the state of the run that paused or ended
  // last: {text} or {error}.
  evaluate(message) {
    const value = running ? null : runner.evaluate(message.expression);
    postMessage({ kind: 'answer', id: message.id, value });
  },
};

onmessage = async (e) => {
  await ready;
  if (!runner) return;
  try {
    commands[e.data.command]?.(e.data);
  } catch (error) {
    postMessage({ kind: 'fatal', message: `The interpreter failed: ${error}` });
  }
};
