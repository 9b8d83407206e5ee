// The interpreter's thread: runs the program in short slices so that the
// page stays responsive and a Stop is read between two slices.
import { Runner } from './runner.js';

/* global importScripts, createYBasic */
importScripts('ybasic.js');

// Milliseconds of interpreting before the worker looks at its messages.
const SLICE_MS = 15;
// Output sent to the page in one message at most.
const OUTPUT_CHUNK = 100000;

let runner = null;
let mode = 'run';
let timer = null;

const ready = createYBasic().then(
  (module) => {
    runner = new Runner(module);
    postMessage({ kind: 'ready' });
  },
  (error) => postMessage({ kind: 'fatal', message: `The interpreter did not load: ${error}` }),
);

function flushOutput() {
  const text = runner.takeOutput();
  if (!text) return;
  const trimmed = text.length > OUTPUT_CHUNK;
  postMessage({ kind: 'output', text: trimmed ? text.slice(-OUTPUT_CHUNK) : text, trimmed });
}

function report(event) {
  flushOutput();
  postMessage(event);
}

function schedule() {
  if (timer === null) timer = setTimeout(slice, 0);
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
  if (event) postMessage(event);
  else schedule();
}

const commands = {
  start(message) {
    cancel();
    const failed = runner.start(message.program, message.input, message.breakpoints);
    if (failed) return report(failed);
    mode = message.mode;
    schedule();
  },
  resume(message) {
    if (!runner.active) return;
    mode = message.mode;
    schedule();
  },
  stop() {
    cancel();
    if (runner.active) report(runner.stop());
    else postMessage({ kind: 'idle' });
  },
  breakpoints(message) {
    if (runner.active) runner.setBreakpoints(message.lines);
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
