// The interpreter's thread: runs the program in short slices so that the
// page stays responsive and a Stop is read between two slices.  A slice
// that printed runs on only once the page has taken its output, so a
// program that prints without end goes at the pace the page can show it.
// At every pause the worker keeps a snapshot, so that the page can go back.
import { History } from './history.js';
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
// The steps of this run to go back to, and whether the run stands at the
// newest of them (it paused there and has not gone on).
const history = new History();
let atStep = false;
// Characters of output the page was given in this run, the typed lines it
// shows included: where its output goes back to.
let shown = 0;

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
  shown += kept.length;
  unacknowledged = true;
  return true;
}

// Keeps a step at a pause, and tells the page whether there is one to go
// back to.
function record(event) {
  atStep = false;
  if (event.kind === 'paused' || event.kind === 'waiting') {
    const saved = runner.save();
    if (saved) atStep = history.push({ ...saved, output: shown });
  }
  event.canGoBack = history.length > (atStep ? 1 : 0);
}

function report(event) {
  flushOutput();
  record(event);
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
    record(event);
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
    history.clear();
    shown = 0;
    const failed = runner.start(message.program, message.input, message.breakpoints);
    if (failed) return report(failed);
    // A run goes back to its start too; a step pauses there anyway.
    if (message.mode === 'run') record({ kind: 'paused' });
    mode = message.mode;
    atStep = false;
    running = true;
    schedule();
  },
  resume(message) {
    if (!runner.active) return;
    mode = message.mode;
    running = true;
    waiting = false;
    atStep = false;
    schedule();
  },
  // A line typed for INPUT; a run waiting for it goes on as it went before.
  input(message) {
    if (!runner.active) return;
    runner.addInput(message.line);
    // The page shows the line where it stands in the output.
    shown += message.line.length + 1;
    if (!waiting) return;
    waiting = false;
    atStep = false;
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
  // Back to the step before where the run stands, or (toBreakpoint) to the
  // newest step before it at a line with a breakpoint, or the oldest kept.
  // A run that ended goes back to where it paused last.
  back(message) {
    const before = atStep ? history.length - 1 : history.length;
    if (running || before <= 0) {
      postMessage({ kind: 'stayed', canGoBack: false });
      return;
    }
    let target = before - 1;
    if (message.toBreakpoint) target = Math.max(history.findLast(before, (step) => runner.breakpoints.has(step.line)), 0);
    const step = history.keep(target + 1);
    const event = runner.restore(step);
    waiting = false;
    atStep = event.kind === 'paused';
    if (atStep) event.output = shown = step.output;
    event.canGoBack = history.length > (atStep ? 1 : 0);
    postMessage(event);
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
