// The WebAssembly module under Node: sample programs give yb15's output, and
// the runner behind the playground pauses, steps and reports as a debugger
// must.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { loadYBasic } from './wasm.mjs';
import { Runner } from '../src/runner.js';

const root = fileURLToPath(new URL('../../', import.meta.url));
const examples = join(root, 'examples');
const yb15 = process.env.YB15 ?? join(root, 'build', 'yb15');
const inputs = { 'input.bas': '"Grace"\n7\n' };

let M;
before(async () => {
  M = await loadYBasic();
});

// Runs to the end, or to the first pause, with no time limit.
function runToEvent(runner, mode = 'run') {
  return runner.advance(mode, Infinity);
}

function started(program, { input = '', breakpoints = [] } = {}) {
  const runner = new Runner(M);
  assert.equal(runner.start(program, input, breakpoints), null, 'program loads');
  return runner;
}

function value(event, name) {
  return event.variables.find((v) => v.name === name)?.value;
}

test('every sample program prints what yb15 prints', () => {
  assert.ok(existsSync(yb15), `yb15 not found at ${yb15} (build it first or set YB15)`);
  const work = mkdtempSync(join(tmpdir(), 'ybasic-node-'));
  const samples = readdirSync(examples).filter((f) => f.endsWith('.bas'));
  assert.ok(samples.length >= 6, 'the sample programs are there');
  for (const name of samples) {
    const program = readFileSync(join(examples, name), 'utf8');
    const input = inputs[name] ?? '';
    const inputFile = join(work, `${name}.in`);
    const outputFile = join(work, `${name}.out`);
    writeFileSync(inputFile, input);
    execFileSync(yb15, [`-o${outputFile}`, `-r${inputFile}`, join(examples, name)]);
    const runner = started(program, { input });
    const event = runToEvent(runner);
    assert.equal(event.kind, 'ended', name);
    assert.equal(event.reason, 'end', `${name}: ${event.error?.message}`);
    assert.equal(runner.takeOutput(), readFileSync(outputFile, 'utf8'), name);
  }
});

test('line numbers and line texts follow the editor lines, empty lines included', () => {
  const program = 'A = 1\n\nB = 2\n\n\nREM note\nC = A + B\n';
  const basic = new M.YBasic();
  assert.ok(basic.load(program));
  const editorLines = program.split('\n');
  const seen = [];
  let code;
  while ((code = basic.step()) === M.EOLEND) {
    const lines = basic.lines();
    assert.equal(basic.lineNumber(), lines.number);
    assert.equal(lines.current, editorLines[lines.number - 1] ?? '');
    assert.equal(lines.before, editorLines[lines.number - 2] ?? '');
    seen.push(lines.number);
  }
  assert.equal(code, M.ENDFILEEND);
  assert.deepEqual(seen, [2, 3, 4, 5, 6, 7, 8]);
  basic.delete();
});

test('a step runs one line, passes over empty lines and shows where a jump lands', () => {
  const runner = started(readFileSync(join(examples, 'subroutines.bas'), 'utf8'));
  const lines = [];
  for (let i = 0; i < 8; i++) lines.push(runToEvent(runner, 'step').line);
  // In front of line 1, then 2 and 3; GOSUB on line 3 lands on the label
  // line 19; the FOR loop of lines 20 to 22 goes back to 21.
  assert.deepEqual(lines, [1, 2, 3, 19, 20, 21, 22, 21]);
  const event = runToEvent(runner, 'step');
  assert.equal(event.line, 22);
  assert.equal(value(event, 'N%'), '5');
  assert.equal(value(event, 'I%'), '3');
  assert.equal(value(event, 'F%'), '6');
  // Two more passes (I% = 4, 5), RETURN, and back behind the GOSUB.
  const rest = [];
  for (let i = 0; i < 6; i++) rest.push(runToEvent(runner, 'step').line);
  assert.deepEqual(rest, [21, 22, 21, 22, 23, 4]);
});

test('a breakpoint stops the run in front of its line, reached by a line end or a jump', () => {
  // Line 19 is reached only by GOSUB, line 8 by a line end.
  const runner = started(readFileSync(join(examples, 'subroutines.bas'), 'utf8'), { breakpoints: [19, 8] });
  let event = runToEvent(runner);
  assert.deepEqual([event.kind, event.reason, event.line], ['paused', 'breakpoint', 19]);
  assert.equal(value(event, 'N%'), '5');
  assert.equal(value(event, 'F%'), undefined, 'F% is not set before line 19 runs');
  assert.equal(runner.takeOutput(), '');
  event = runToEvent(runner);
  assert.deepEqual([event.line, value(event, 'N%')], [19, '10']);
  assert.equal(runner.takeOutput(), '5! = 120\n');
  event = runToEvent(runner);
  assert.equal(event.line, 8);
  assert.equal(runner.takeOutput(), '10! = 3628800\n');
  runner.setBreakpoints([]);
  event = runToEvent(runner);
  assert.deepEqual([event.kind, event.reason], ['ended', 'end']);
  assert.match(runner.takeOutput(), /^Fibonacci: 0 1 1 2 3 5 8 13 21 34 55 89\n$/);
});

test('a breakpoint in a loop body stops at every pass', () => {
  const runner = started('FOR I% = 1 TO 3\nS% = S% + I%\nNEXT I%\n10 IF S% < 100 THEN S% = S% * 2 GOTO 10\n', {
    breakpoints: [2, 4] });
  const stops = [];
  let event;
  while ((event = runToEvent(runner)).kind === 'paused') stops.push(`${event.line}:${value(event, 'S%')}`);
  assert.equal(event.reason, 'end');
  assert.deepEqual(stops, ['2:undefined', '2:1', '2:3', '4:6', '4:12', '4:24', '4:48', '4:96', '4:192']);
});

test('a breakpoint on the first line stops before anything runs, and arrays show their elements', () => {
  const runner = started('DIM A%(3), M$(2, 2)\nA%(2) = 7\nM$(2, 1) = "x"\nPRINT "done"\n', { breakpoints: [1, 4] });
  assert.equal(runToEvent(runner).line, 1);
  const event = runToEvent(runner);
  assert.equal(event.line, 4);
  const a = event.variables.find((v) => v.name === 'A%');
  assert.deepEqual([a.array, a.type, a.sizes, a.value], [true, 'int', [3], '0, 7, 0']);
  const m = event.variables.find((v) => v.name === 'M$');
  assert.deepEqual([m.type, m.sizes, m.value], ['string', [2, 2], '("", "")\n("x", "")']);
});

test('errors come with their code, message and line; a program that does not load says why', () => {
  let runner = started('PRINT 1\n\nX = 1 / 0 + 2\nPRINT 2\n');
  let event = runToEvent(runner);
  assert.deepEqual([event.kind, event.reason, event.line], ['ended', 'error', 3]);
  assert.deepEqual(event.error, { code: 1, message: 'Divide by zero' });
  assert.equal(runner.takeOutput(), '1\n');

  // Found at the line end, which has been read by then.
  runner = started('PRINT 1\nX = 1 / 0\nPRINT 2\n');
  event = runToEvent(runner);
  assert.deepEqual([event.reason, event.line], ['error', 2]);
  assert.deepEqual(runner.basic.lines(), { number: 2, before: 'PRINT 1', current: 'X = 1 / 0', after: 'PRINT 2' });

  runner = new Runner(M);
  event = runner.start('10 PRINT 1\n10 PRINT 2\n', '', []);
  assert.deepEqual([event.reason, event.error.code, event.error.message, event.line],
                   ['loadfailed', 10, 'Duplicate label in program', 2]);
  // The same runner loads and runs the next program.
  assert.equal(runner.start('PRINT "again"\n', '', []), null);
  assert.equal(runToEvent(runner).reason, 'end');
  assert.equal(runner.takeOutput(), 'again\n');
});

test('an endless loop gives control back at every deadline and stops on demand', () => {
  for (const breakpoints of [[], [3]]) {
    const runner = started('X% = 0\n10 X% = X% + 1 GOTO 10\nPRINT "never"\n', { breakpoints });
    const t0 = performance.now();
    for (let slice = 0; slice < 5; slice++)
      assert.equal(runner.advance('run', performance.now() + 20), null);
    assert.ok(performance.now() - t0 < 2000, 'slices end near their deadline');
    const event = runner.stop();
    assert.deepEqual([event.kind, event.reason, event.line], ['ended', 'stopped', 2]);
    assert.ok(Number(value(event, 'X%')) > 1000, 'the loop did run');
  }
});

test('INPUT from an empty input reads the end of input and is reported', () => {
  const program = readFileSync(join(examples, 'input.bas'), 'utf8');
  let event = runToEvent(started(program));
  assert.deepEqual([event.reason, event.inputRanDry], ['end', true]);
  event = runToEvent(started(program, { input: '"Ada"\n3\n' }));
  assert.deepEqual([event.reason, event.inputRanDry], ['end', false]);
});
