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
import { History, MAX_BYTES, MAX_STEPS } from '../src/history.js';
import { Runner } from '../src/runner.js';
import { FUNCTIONS, STATEMENTS, lexemes } from '../src/lexer.js';
import { REFERENCE } from '../src/reference.js';

const root = fileURLToPath(new URL('../../', import.meta.url));
const examples = join(root, 'examples');
const yb15 = process.env.YB15 ?? join(root, 'build', 'yb15');
const inputs = { 'input.bas': '"Grace"\n7\n' };

let M;
before(async () => {
  M = await loadYBasic();
});

// Runs to the end, or to the first pause, with no time limit (advance
// also returns, with null, when output piles up).
function runToEvent(runner, mode = 'run') {
  let event;
  while (!(event = runner.advance(mode, Infinity)));
  return event;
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
    assert.equal(runner.takeOutput().text, readFileSync(outputFile, 'utf8'), name);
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
  assert.equal(runner.takeOutput().text, '');
  event = runToEvent(runner);
  assert.deepEqual([event.line, value(event, 'N%')], [19, '10']);
  assert.equal(runner.takeOutput().text, '5! = 120\n');
  event = runToEvent(runner);
  assert.equal(event.line, 8);
  assert.equal(runner.takeOutput().text, '10! = 3628800\n');
  runner.setBreakpoints([]);
  event = runToEvent(runner);
  assert.deepEqual([event.kind, event.reason], ['ended', 'end']);
  assert.match(runner.takeOutput().text, /^Fibonacci: 0 1 1 2 3 5 8 13 21 34 55 89\n$/);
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
  assert.deepEqual([a.array, a.type, a.sizes, a.elements], [true, 'int', [3], ['0', '7', '0']]);
  const m = event.variables.find((v) => v.name === 'M$');
  assert.deepEqual([m.type, m.sizes, m.elements], ['string', [2, 2], ['""', '""', '"x"', '""']]);
});

test('a run goes on from a pause in front of a breakpoint line by running that line, and breakpoints change while paused', () => {
  const program = 'S% = 0\nFOR I% = 1 TO 3\nS% = S% + I%\nNEXT I%\nPRINT S%\n';
  // Stepped onto the breakpoint's line, Continue runs it: the next stop is
  // the next pass.
  let runner = started(program, { breakpoints: [3] });
  assert.equal(runToEvent(runner, 'step').line, 1);
  assert.equal(runToEvent(runner, 'step').line, 2);
  let event = runToEvent(runner, 'step');
  assert.deepEqual([event.line, value(event, 'S%')], [3, '0']);
  event = runToEvent(runner);
  assert.deepEqual([event.reason, event.line, value(event, 'S%'), value(event, 'I%')], ['breakpoint', 3, '1', '2']);
  // Set while paused, a breakpoint counts at once; one taken away is gone.
  runner.setBreakpoints([5]);
  event = runToEvent(runner);
  assert.deepEqual([event.line, value(event, 'S%')], [5, '6']);
  assert.equal(runToEvent(runner).reason, 'end');
  assert.equal(runner.takeOutput().text, '6\n');
  // A line without a statement takes no breakpoint; the run is not held up.
  runner = started('A = 1\n\nB = 2\n', { breakpoints: [2] });
  assert.equal(runToEvent(runner).reason, 'end');
});

test('a breakpoint on an INPUT that waits stops once, and the INPUT then reads the typed line', () => {
  const runner = started('A% = 0\nINPUT A%\nPRINT A% * 2\n', { breakpoints: [2] });
  assert.deepEqual([runToEvent(runner).kind, runToEvent(runner).kind], ['paused', 'waiting']);
  runner.addInput('21');
  const event = runToEvent(runner);
  assert.deepEqual([event.kind, event.reason], ['ended', 'end']);
  assert.equal(runner.takeOutput().text, '42\n');
});

// GOSUBs two deep, and one that calls itself until N% is 0.
const NESTED = 'GOSUB 100\nPRINT "back"\nEND\n100 PRINT "outer"\nGOSUB 200\nPRINT "outer again"\nRETURN\n' +
  '200 PRINT "inner"\nRETURN\n';
const RECURSIVE = 'N% = 3\nGOSUB 100\nPRINT "done"\nEND\n100 IF N% = 0 THEN RETURN\nN% = N% - 1\nGOSUB 100\nRETURN\n';

test('step over runs the GOSUBs of a line to their RETURN; step out runs to the RETURN of the current one', () => {
  const steps = (runner, modes) => modes.map((mode) => {
    const event = runToEvent(runner, mode);
    return `${mode} ${event.kind === 'paused' ? event.line : event.reason} ${JSON.stringify(runner.takeOutput().text)}`;
  });
  assert.deepEqual(steps(started(NESTED), ['step', 'step', 'step', 'over', 'out', 'out', 'over']), [
    'step 1 ""', 'step 4 ""', 'step 5 "outer\\n"', 'over 6 "inner\\n"', 'out 2 "outer again\\n"',
    // Outside a GOSUB a step out is a step over.
    'out 3 "back\\n"', 'over end ""',
  ]);
  assert.deepEqual(steps(started(NESTED), ['step', 'over', 'over']), ['step 1 ""', 'over 2 "outer\\ninner\\nouter again\\n"',
    'over 3 "back\\n"']);
  assert.deepEqual(steps(started(NESTED), ['step', 'step', 'step', 'step', 'out', 'out']), [
    'step 1 ""', 'step 4 ""', 'step 5 "outer\\n"', 'step 8 ""', 'out 6 "inner\\n"', 'out 2 "outer again\\n"']);
  // The depth tells the calls of one subroutine apart.
  let runner = started(RECURSIVE);
  assert.deepEqual(steps(runner, ['step', 'step', 'over']), ['step 1 ""', 'step 2 ""', 'over 3 ""']);
  assert.equal(value(runToEvent(runner, 'step'), 'N%'), '0');
  runner = started(RECURSIVE, { breakpoints: [5] });
  runToEvent(runner);
  runToEvent(runner);
  let event = runToEvent(runner);
  assert.deepEqual([event.line, value(event, 'N%'), event.stack.gosubs.map((f) => f.line)], [5, '1', [7, 7, 2]]);
  runner.setBreakpoints([]);
  event = runToEvent(runner, 'out');
  assert.deepEqual([event.line, value(event, 'N%'), event.stack.gosubs.map((f) => f.line)], [8, '0', [7, 2]]);
});

test('a step over stops at a breakpoint inside the GOSUB, and gives control back at every deadline', () => {
  let runner = started(readFileSync(join(examples, 'subroutines.bas'), 'utf8'), { breakpoints: [3, 21] });
  assert.equal(runToEvent(runner).line, 3);
  let event = runToEvent(runner, 'over');
  assert.deepEqual([event.reason, event.line, value(event, 'I%')], ['breakpoint', 21, '2']);
  runner.setBreakpoints([]);
  event = runToEvent(runner, 'over');
  assert.deepEqual([event.reason, event.line, value(event, 'F%')], ['step', 22, '2']);
  event = runToEvent(runner, 'out');
  assert.deepEqual([event.line, value(event, 'F%')], [4, '120']);

  runner = started('GOSUB 100\nPRINT "never"\n100 X% = X% + 1 GOTO 100\n');
  assert.equal(runToEvent(runner, 'step').line, 1);
  for (const mode of ['over', 'out']) {
    for (let slice = 0; slice < 3; slice++) assert.equal(runner.advance(mode, performance.now() + 20), null);
  }
  event = runner.stop();
  assert.deepEqual([event.reason, event.line, event.stack.gosubs], ['stopped', 3, [{ line: 1 }]]);
  assert.ok(Number(value(event, 'X%')) > 1000, 'the subroutine ran at full speed');
});

test('every pause tells the GOSUBs not returned and the FOR loops not ended, innermost first', () => {
  const runner = started(readFileSync(join(examples, 'subroutines.bas'), 'utf8'), { breakpoints: [21, 26] });
  let event = runToEvent(runner);
  assert.equal(event.line, 21);
  assert.deepEqual(event.stack, { gosubs: [{ line: 3 }], loops: [{ counter: 'I%', limit: '5', step: '1', line: 20 }] });
  runner.setBreakpoints([26]);
  event = runToEvent(runner);
  assert.equal(event.line, 26);
  // The loops of the factorials have ended.
  assert.deepEqual(event.stack, { gosubs: [{ line: 13 }], loops: [{ counter: 'K%', limit: '12', step: '1', line: 12 }] });
  const nested = started('FOR I = 1 TO 2\nFOR J% = 10 TO 1 STEP -3\nGOSUB 100\nNEXT J%\nNEXT I\nEND\n100 RETURN\n',
    { breakpoints: [7] });
  event = runToEvent(nested);
  assert.deepEqual(event.stack, { gosubs: [{ line: 3 }], loops: [
    { counter: 'J%', limit: '1', step: '-3', line: 2 }, { counter: 'I', limit: '2', step: '1', line: 1 }] });
  event = runToEvent(nested, 'step');
  assert.deepEqual([event.line, event.stack.gosubs], [4, []]);
  assert.deepEqual(runToEvent(started('PRINT 1\n')).stack, { gosubs: [], loops: [] });
});

test('an expression is evaluated in the state of the pause, without host calls', () => {
  const runner = started('A% = 6\nB$ = "ab"\nDIM C(3)\nC(2) = 1.5\nEND\n');
  runToEvent(runner);
  assert.deepEqual(runner.evaluate('A% * 7 + LEN%(B$)'), { text: '44' });
  assert.deepEqual(runner.evaluate('B$ + "c"'), { text: '"abc"' });
  assert.deepEqual(runner.evaluate('C(2) * 2'), { text: '3' });
  assert.deepEqual(runner.evaluate('Q + 1'), { error: 'Use variable before definition (code 7)' });
  assert.deepEqual(runner.evaluate('RND'), { error: 'Function call not allowed here (code 96)' });
  assert.match(runner.evaluate('A% +').error, /\(code \d+\)$/);
  assert.equal(value(runToEvent(started('A% = 6\nEND\n')), 'A%'), '6', 'nothing changed');
});

test('errors come with their code, message and line; a program that does not load says why', () => {
  let runner = started('PRINT 1\n\nX = 1 / 0 + 2\nPRINT 2\n');
  let event = runToEvent(runner);
  assert.deepEqual([event.kind, event.reason, event.line], ['ended', 'error', 3]);
  assert.deepEqual(event.error, { code: 1, message: 'Divide by zero' });
  assert.equal(runner.takeOutput().text, '1\n');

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
  assert.equal(runner.takeOutput().text, 'again\n');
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

test('INPUT that runs out of input waits for a line added later, and nothing is lost or read twice', () => {
  const basic = new M.YBasic();
  assert.ok(basic.load('INPUT A%, B%\nPRINT A% + B%\nINPUT C$\nPRINT C$\n'));
  basic.setInput('');
  const stops = [];
  for (const line of ['1', '2, "x"']) {
    stops.push(basic.run());
    basic.addInput(line);
  }
  stops.push(basic.run());
  assert.deepEqual(stops, [M.INPUTWAITEND, M.INPUTWAITEND, M.ENDFILEEND]);
  assert.equal(basic.takeOutput().text, '3\nx\n');
  basic.delete();
});

test('the runner reports a wait at an INPUT, in front of its line, and runs on once input comes', () => {
  const program = readFileSync(join(examples, 'input.bas'), 'utf8');
  const runner = started(program, { input: '"Ada"' });
  let event = runToEvent(runner);
  assert.deepEqual([event.kind, event.line], ['waiting', 9]);
  assert.equal(value(event, 'NAME$'), '"Ada"');
  assert.equal(runner.takeOutput().text, 'What is your name?\nHow many stars?\n');
  runner.addInput('3');
  event = runToEvent(runner);
  assert.deepEqual([event.kind, event.reason], ['ended', 'end']);
  assert.equal(runner.takeOutput().text, 'Hello, Ada! ***\n');
});

// Arrays, DATA, INPUT, a GOSUB inside a FOR and RND: the state a snapshot
// carries.
const STATEFUL = 'DIM P%(5)\nDATA 3, 1, 4, 1, 5\nFOR I% = 1 TO 5\nREAD P%(I%)\nNEXT I%\nINPUT N$\nFOR K% = 1 TO 2\n' +
  'GOSUB 100\nNEXT K%\nINPUT M%\nPRINT N$; M% + S%\nEND\n100 FOR J% = 1 TO 5\nS% = S% + P%(J%) * J%\n' +
  'PRINT S%; " "; RND\nNEXT J%\nRETURN\n';
const STATEFUL_INPUT = '"Ada"\n7\n';

// Steps a session to the end; the output of each step, and the snapshot
// taken in front of each.
function stepThrough(basic) {
  const steps = [];
  let code;
  do {
    const bytes = basic.snapshot();
    assert.ok(bytes instanceof Uint8Array, basic.errorMessage());
    code = basic.step();
    steps.push({ bytes, output: basic.takeOutput().text });
  } while (code === M.EOLEND || code === M.BREAKAFTEROPERATOR);
  assert.equal(code, M.ENDOPERATORDETECT, basic.errorMessage());
  return steps;
}

test('a snapshot taken between any two steps, restored into another session, finishes with the same output', () => {
  const basic = new M.YBasic();
  assert.ok(basic.load(STATEFUL));
  basic.setInput(STATEFUL_INPUT);
  const steps = stepThrough(basic);
  basic.delete();
  assert.ok(steps.length > 30, `${steps.length} steps`);
  // The snapshots taken on the way changed nothing: READ found every item.
  const whole = steps.map((s) => s.output).join('');
  assert.deepEqual(whole.split('\n').map((line) => line.split(' ')[0]),
    ['3', '5', '17', '21', '46', '49', '51', '63', '67', '92', 'Ada99', '']);
  for (const [i, { bytes }] of steps.entries()) {
    const other = new M.YBasic();
    assert.ok(other.load(STATEFUL));
    // The input as a whole: INPUT goes on from where it had read.
    other.setInput(STATEFUL_INPUT);
    assert.ok(other.restore(bytes), `step ${i}: ${other.errorMessage()}`);
    assert.equal(other.run(), M.ENDOPERATORDETECT, `step ${i}: ${other.errorMessage()}`);
    assert.equal(other.takeOutput().text, steps.slice(i).map((s) => s.output).join(''), `from step ${i}`);
    other.delete();
  }
});

test('a refused snapshot gives its code and message and leaves the session as it was', () => {
  const basic = new M.YBasic();
  assert.equal(basic.snapshot(), null);
  assert.equal(basic.errorCode(), 100, 'no program');
  assert.ok(basic.load(STATEFUL));
  basic.setInput(STATEFUL_INPUT);
  for (let i = 0; i < 12; i++) basic.step();
  const bytes = basic.snapshot();
  const flipped = bytes.slice();
  flipped[bytes.length >> 1] ^= 0x40;
  const other = new M.YBasic();
  assert.ok(other.load('PRINT 1\n'));
  const cases = [
    [basic, flipped, 98, 'Snapshot is corrupted'],
    [basic, bytes.subarray(0, bytes.length - 9), 97, 'Snapshot is truncated'],
    [basic, new Uint8Array(0), 99, 'Snapshot of another format version'],
    [other, bytes, 100, 'Snapshot of another program'],
  ];
  for (const [session, refused, code, message] of cases) {
    assert.equal(session.restore(refused), false);
    assert.deepEqual([session.errorCode(), session.errorMessage()], [code, message]);
  }
  // Still in the state it had, and it runs on from there.
  assert.deepEqual(basic.snapshot(), bytes);
  assert.equal(basic.run(), M.ENDOPERATORDETECT);
  assert.match(basic.takeOutput().text, /\nAda\d+\n$/);
  other.delete();
  basic.delete();
});

test('the steps to go back to are the last 1,000, of at most 64 MB, the oldest dropped first', () => {
  const history = new History();
  const step = (n, size = 1) => ({ n, bytes: { length: size } });
  for (let n = 0; n <= MAX_STEPS; n++) assert.ok(history.push(step(n)));
  assert.deepEqual([history.length, history.steps[0].n], [MAX_STEPS, 1]);
  assert.ok(history.push(step('big', MAX_BYTES - MAX_STEPS)));
  assert.deepEqual([history.length, history.steps[0].n, history.bytes], [MAX_STEPS, 2, MAX_BYTES - 1]);
  // The small steps in front of it go first, then it.
  assert.ok(history.push(step('half', MAX_BYTES / 2)));
  assert.deepEqual(history.steps.map((s) => s.n), ['half']);
  assert.equal(history.push(step('too big', MAX_BYTES + 1)), false);
  assert.deepEqual([history.length, history.bytes], [0, 0]);
});

// The library's lexeme kinds, as the highlighter names them.
const LIBRARY_KINDS = {
  8: 'string', 12: 'eol', 17: 'decimal', 18: 'hex', 19: 'float', 20: 'function', 21: 'statement',
  22: 'name', 23: 'name', 24: 'name', 25: 'other',
};

// What the library's lexer reads in a text: [kind, text] pairs, and the
// error that ended the reading with the text where its lexeme began.
function libraryLexemes(text) {
  const read = M.lexemes(text);
  const list = read.list.map((l) => [LIBRARY_KINDS[l.kind] ?? 'punct', text.slice(l.from, l.to)]);
  return { list, error: read.error < 0 ? null : [read.error, text.slice(read.at)] };
}

function highlighterLexemes(text) {
  const read = lexemes(text);
  // Names that are words of a statement (THEN, TO, ...) are names to the
  // lexer: the statement that uses them looks at their text.
  const list = read.list.map((l) => [l.kind === 'word' ? 'name' : l.kind, text.slice(l.from, l.to)]);
  return { list, error: read.error ? [read.error.code, text.slice(read.error.at)] : null };
}

function programTexts() {
  const programs = join(root, 'tests', 'programs');
  const files = readdirSync(programs).filter((f) => f.endsWith('.bas')).map((f) => join(programs, f));
  files.push(...readdirSync(examples).filter((f) => f.endsWith('.bas')).map((f) => join(examples, f)));
  return files.map((file) => [file, readFileSync(file, 'utf8')]);
}

test('the highlighter reads every example and program test as the library lexer does', () => {
  const texts = programTexts();
  assert.ok(texts.length > 150, 'the program tests are there');
  for (const [file, text] of texts)
    assert.deepEqual(highlighterLexemes(text), libraryLexemes(text), file);
});

test('the highlighter follows the library where it once drifted: exponents, quotes, underscores, bad numbers', () => {
  const cases = [
    'X = 1e5\n', "PRINT 'It''s'\n", 'PRINT "a""b"\n', '_A = 1\n', 'A_1$ = "x"\n', 'X%% = 0x1F + 0XaB + .5 + 5.\n',
    'PRINT "two\nlines"\n', 'REM it\'s\nPRINT 1\n\'\n', '1.2.3\n', '12x\n', '0x1.5\n', 'PRINT "open\n', 'print 1\r\n\r\rA\n\r',
    'X = 1\x0b\n', 'A$B = 2 : B = 3!\n', `${'N'.repeat(4096)} = 1\n`, `PRINT "${'s'.repeat(4094)}"\n`,
  ];
  for (const text of cases) assert.deepEqual(highlighterLexemes(text), libraryLexemes(text), JSON.stringify(text.slice(0, 40)));
  assert.deepEqual(highlighterLexemes('X = 1e5\n').list, [['name', 'X'], ['punct', '='], ['decimal', '1'], ['name', 'e5'], ['eol', '\n']]);
});

test('the statements and built-ins of the highlighter and the help are those of the library', () => {
  const words = (names) => names.map((name) => libraryLexemes(name).list[0][0]);
  assert.equal(STATEMENTS.length, 22);
  assert.equal(FUNCTIONS.length, 18);
  assert.deepEqual(words(STATEMENTS), STATEMENTS.map(() => 'statement'));
  assert.deepEqual(words(FUNCTIONS), FUNCTIONS.map(() => 'function'));
  assert.deepEqual(REFERENCE.statements.map((s) => s.name), STATEMENTS);
  assert.deepEqual(REFERENCE.builtins.map((f) => f.name), FUNCTIONS);
  for (const entry of [...REFERENCE.statements, ...REFERENCE.builtins])
    assert.match(entry.text, /^[A-Z].{10,110}$/, `${entry.name}: one line`);
});

test('END leaves the variables as they were at the end; stop codes come by name', () => {
  let runner = started('A% = 7\nB$ = ""\nDIM C(2)\nC(2) = 1.5\nEND\nPRINT "never"\n');
  let event = runToEvent(runner);
  assert.deepEqual([event.reason, event.stop], ['end', 'ENDOPERATORDETECT']);
  assert.equal(value(event, 'A%'), '7');
  assert.equal(value(event, 'B$'), '""', 'strings are shown quoted');
  assert.deepEqual(runner.elements('C', 0, 2), ['0', '1.5']);
  runner = started('IF 1 = 1 THEN END\n');
  assert.equal(runToEvent(runner, 'step').kind, 'paused');
  event = runToEvent(runner, 'step');
  assert.deepEqual([event.reason, event.stop], ['end', 'ENDOPERATORDETECT']);
  event = runToEvent(started('PRINT 1\n'));
  assert.deepEqual([event.reason, event.stop], ['end', 'ENDFILEEND']);
  assert.equal(value(runToEvent(started('A$ = \'say "hi"\'\nEND\n')), 'A$'), '\'say "hi"\'');
});

test('array elements come a page at a time in any number of dimensions, and one by its indices', () => {
  const runner = started('DIM T%(2, 3, 4)\nFOR I% = 1 TO 2\nFOR J% = 1 TO 3\nFOR K% = 1 TO 4\n' +
    'T%(I%, J%, K%) = I% * 100 + J% * 10 + K%\nNEXT K%\nNEXT J%\nNEXT I%\nDIM S$(3)\nS$(2) = "b"\n');
  const event = runToEvent(runner);
  assert.equal(event.reason, 'end');
  const t = event.variables.find((v) => v.name === 'T%');
  assert.deepEqual([t.array, t.sizes, t.count], [true, [2, 3, 4], 24]);
  assert.deepEqual(runner.elements('T%', 0, 5), ['111', '112', '113', '114', '121']);
  assert.deepEqual(runner.elements('T%', 20, 10), ['231', '232', '233', '234'], 'the last page is short');
  assert.deepEqual(runner.elements('S$', 0, 3), ['""', '"b"', '""']);
  assert.equal(runner.read('T%(2, 3, 1)'), '231');
  assert.equal(runner.read('T%(3, 1, 1)'), null, 'out of range');
  assert.equal(runner.read('T%(1'), null, 'not a reference');
});

test('a run call ends soon after a flood of output, and what is kept of it is bounded', () => {
  // A$ of 512 K characters, half the longest string.
  const grow = 'A$ = "x"\nFOR I% = 1 TO 19\nA$ = A$ + A$\nNEXT I%\n';
  let runner = started(`${grow}10 PRINT A$\nPRINT "line"\nGOTO 10\n`);
  const t0 = performance.now();
  const drops = [];
  for (let slice = 0; slice < 20; slice++) {
    assert.equal(runner.advance('run', performance.now() + 15), null);
    const { text, dropped } = runner.takeOutput();
    assert.ok(text.length > 1 << 19 && text.length <= 2 << 20, `slice ${slice}: ${text.length} characters`);
    if (dropped) drops.push(slice);
  }
  assert.ok(performance.now() - t0 < 5000, 'twenty slices of 15 ms end within seconds, not minutes');
  // The call in which the program starts to print, with a budget fitted to
  // the loop before, may print more than is kept; the budget then fits.
  assert.ok(drops.length <= 1 && (drops[0] ?? 0) <= 1, `slices that dropped output: ${drops}`);
  runner = started(`${grow}PRINT "first"\nPRINT A$; A$; A$; A$; A$\nPRINT "last"\n`);
  assert.equal(runToEvent(runner).reason, 'end');
  const { text, dropped } = runner.takeOutput();
  assert.ok(dropped, 'the oldest output was dropped');
  assert.ok(text.length <= 2 << 20 && text.endsWith('x\nlast\n') && !text.includes('first'), `${text.length} characters kept`);
  assert.deepEqual(runner.takeOutput(), { text: '', dropped: false });
});

test('a program that prints hands its output over a few hundred lines at a time, none lost', () => {
  const runner = started('FOR I% = 1 TO 2000\nPRINT I%\nNEXT I%\n');
  const pieces = [];
  let event = null;
  while (!event) {
    event = runner.advance('run', Infinity);
    pieces.push(runner.takeOutput());
  }
  assert.equal(event.reason, 'end');
  assert.ok(pieces.length >= 4, `${pieces.length} pieces`);
  for (const { text, dropped } of pieces) {
    assert.ok(text.split('\n').length <= 513, 'a piece ends soon after 256 lines');
    assert.equal(dropped, false);
  }
  assert.equal(pieces.map((p) => p.text).join(''), Array.from({ length: 2000 }, (_, i) => `${i + 1}\n`).join(''));
});

test('the session has a memory limit, and a program past it ends with error 91', () => {
  assert.equal(M.MEMORY_LIMIT, 64 * 1024 * 1024);
  const event = runToEvent(started('DIM A$(100000)\nB$ = "x"\nFOR I% = 1 TO 16\nB$ = B$ + B$\nNEXT I%\n' +
    'FOR I% = 1 TO 100000\nA$(I%) = B$\nNEXT I%\n'));
  assert.deepEqual([event.reason, event.error.code, event.error.message], ['error', 91, 'Memory limit reached']);
  const stored = Number(value(event, 'I%'));
  assert.ok(stored > 500 && stored < 1024, `about 64 MB of 64 KB texts stored (${stored})`);
});

// The JavaScript block of README runs as written: its require of
// ./ybasic.js is the build in web/dist, its text a small program.
test('the JavaScript example of README runs', async () => {
  const readme = readFileSync(join(root, 'README.md'), 'utf8');
  const block = readme.match(/```js\n([\s\S]*?)```/);
  assert.ok(block, 'README has a JavaScript block');
  const logged = [];
  const requireDist = (name) => {
    assert.equal(name, './ybasic.js');
    return () => loadYBasic();
  };
  const AsyncFunction = (async () => {}).constructor;
  const example = new AsyncFunction('require', 'console', 'text', block[1]);
  await example(requireDist, { log: (...parts) => logged.push(parts.join(' ')) },
    'INPUT N$\nINPUT K\nPRINT "Hello, "; N$; K * 2\n');
  assert.equal(logged.join('\n'), 'Hello, Ada10\n');
});
