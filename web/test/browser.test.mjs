// The playground in a real browser: running, breakpoints, stepping, errors,
// stopping endless loops, INPUT, going back, and the bad input a person may
// give it.
import { after, before, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

import { PlaygroundDriver } from './playground-driver.mjs';
import { FUNCTIONS, STATEMENTS } from '../src/lexer.js';

const dist = fileURLToPath(new URL('../dist/', import.meta.url));
const web = fileURLToPath(new URL('../', import.meta.url));
const sample = (name) => readFileSync(`${web}../examples/${name}`, 'utf8');
const LOOP = 'X% = 0\n10 X% = X% + 1\nGOTO 10\nPRINT "never"\n';
const GUESS = 'N% = 7\nG% = 0\n10 INPUT G%\nIF G% = N% THEN GOTO 20\nPRINT "NO"\nGOTO 10\n20 PRINT "YES"\n';

let page;
before(async () => {
  assert.ok(existsSync(`${dist}index.html`), 'the page is built (web/build.sh)');
  page = await PlaygroundDriver.open(dist);
});
after(async () => {
  await page?.close();
});
// A test that failed half way does not leave the next one a running program.
beforeEach(async () => {
  await page.settle();
});

test('a sample runs and its output appears', async () => {
  await page.chooseSample('hello.bas');
  await page.press('run');
  await page.waitFor('idle');
  assert.equal(await page.output(), 'Hello from ybasic\n1 + 2 + ... + 10 =55\nsquares: 1 4 9 16 25\n');
  assert.equal(await page.status(), 'Finished at END.');
});

test('a breakpoint set in the gutter pauses the run; Step and Continue go on from there', async () => {
  await page.chooseSample('subroutines.bas');
  await page.clickLineNumber(19);
  assert.match(await page.lineNumber(19).getAttribute('class'), /cm-breakpoint-number/);
  await page.press('run');
  await page.waitFor('paused');
  assert.equal(await page.markedLine('paused'), '100 F% = 1');
  assert.match(await page.status(), /line 19 at a breakpoint/);
  assert.equal(await page.variable('N%'), '5');
  assert.deepEqual(await page.variableNames(), ['N%']);
  assert.equal(await page.output(), '');

  await page.press('step');
  await page.waitFor('paused');
  assert.equal(await page.markedLine('paused'), 'FOR I% = 2 TO N%');
  assert.equal(await page.variable('F%'), '1');

  await page.press('continue');
  await page.waitFor('paused');
  assert.equal(await page.markedLine('paused'), '100 F% = 1');
  assert.equal(await page.variable('N%'), '10');
  assert.equal(await page.output(), '5! = 120\n');

  await page.clickLineNumber(19);
  await page.press('continue');
  await page.waitFor('idle');
  assert.equal(await page.output(), '5! = 120\n10! = 3628800\nFibonacci: 0 1 1 2 3 5 8 13 21 34 55 89\n');
  assert.equal(await page.markedLine('paused'), null);
});

test('Step over runs a GOSUB whole and Step out leaves one; the call stack shows GOSUBs and loops and their lines', async () => {
  await page.chooseSample('subroutines.bas');
  assert.ok(await page.page.isDisabled('#step-over') && await page.page.isDisabled('#step-out'), 'nothing to step while idle');
  assert.equal(await page.callStack(), 'Shown when the program pauses.');
  await page.clickLineNumber(21);
  await page.press('run');
  await page.waitFor('paused');
  assert.equal(await page.markedLine('paused'), 'F% = F% * I%');
  assert.deepEqual(await page.callStack(), {
    gosubs: ['line 3 GOSUB 100 returns behind it'],
    loops: ['line 20 FOR I% = 2 TO N% I% = 2, to 5 step 1'],
  });
  assert.match(await page.page.textContent('#callstack-when'), /in front of line 21/);
  // A frame shows its line in the editor.
  await page.page.click('#callstack-gosubs li[data-line="3"] button');
  assert.equal(await page.cursorLine(), 3);
  await page.page.click('#callstack-loops li[data-line="20"] button');
  assert.equal(await page.cursorLine(), 20);

  await page.clickLineNumber(21);
  await page.press('step-out');
  await page.waitFor('paused');
  assert.equal(await page.markedLine('paused'), 'PRINT N%; "! = "; F%');
  assert.equal(await page.variable('F%'), '120');
  assert.equal(await page.callStack(), 'No GOSUB waits for its RETURN and no FOR loop runs.');
  await page.press('step');
  await page.waitFor('paused');
  await page.press('step');
  await page.waitFor('paused');
  assert.equal(await page.markedLine('paused'), 'GOSUB 100');
  await page.page.keyboard.press('Shift+F10');
  await page.waitFor('paused');
  assert.equal(await page.markedLine('paused'), 'PRINT N%; "! = "; F%');
  assert.equal(await page.variable('F%'), '3628800');
  assert.equal(await page.output(), '5! = 120\n');

  // Step out in a loop's GOSUB; outside any GOSUB Step out is Step over.
  await page.clickLineNumber(27);
  await page.press('continue');
  await page.waitFor('paused');
  assert.deepEqual(await page.callStack(), {
    gosubs: ['line 13 GOSUB 200 returns behind it'],
    loops: ['line 12 FOR K% = 1 TO 12 K% = 1, to 12 step 1'],
  });
  await page.clickLineNumber(27);
  await page.page.keyboard.press('Shift+F11');
  await page.waitFor('paused');
  assert.equal(await page.markedLine('paused'), 'NEXT K%');
  await page.page.keyboard.press('Shift+F11');
  await page.waitFor('paused');
  assert.equal(await page.markedLine('paused'), 'GOSUB 200');
  assert.equal(await page.output(), '5! = 120\n10! = 3628800\nFibonacci: 0');
  await page.press('stop');
  await page.waitFor('idle');
});

test('the watch evaluates an expression at every stop, and says why when it cannot', async () => {
  // A sample just loaded has no state to read.
  await page.chooseSample('hello.bas');
  await page.watch('A% * 10');
  await page.watchShows('shown when the program pauses');
  await page.paste('A% = 1\nB$ = "x"\nA% = A% + 1\nB$ = B$ + "y"\nPRINT A%\n');
  await page.clickLineNumber(3);
  await page.press('run');
  await page.waitFor('paused');
  await page.watchShows('= 10');
  await page.press('step');
  await page.waitFor('paused');
  await page.watchShows('= 20');
  await page.watch('B$ + "!"');
  await page.watchShows('= "x!"');
  await page.watch('RND + A%');
  await page.watchShows('Function call not allowed here (code 96)');
  await page.watch('C + 1');
  await page.watchShows('Use variable before definition (code 7)');
  await page.watch('A% * 10');
  await page.press('continue');
  await page.waitFor('idle');
  await page.watchShows('= 20');
  await page.clickLineNumber(3);
  await page.watch('');
});

test('a 5 M-iteration loop with a breakpoint behind it runs within 1.5 times the run without', async (t) => {
  const loop = 'S = 0\nFOR I% = 1 TO 5000000\nS = S + I%\nNEXT I%\nPRINT S\n';
  await page.paste(loop);
  const timed = async (state) => {
    const t0 = Date.now();
    await page.press('run');
    await page.waitFor(state, 120000);
    return Date.now() - t0;
  };
  // Measured in turns, so that other work on the machine weighs on both.
  const without = [];
  const withBreakpoint = [];
  for (let round = 0; round < 2; round++) {
    without.push(await timed('idle'));
    await page.clickLineNumber(5);
    withBreakpoint.push(await timed('paused'));
    assert.equal(await page.markedLine('paused'), 'PRINT S');
    await page.press('stop');
    await page.waitFor('idle');
    await page.clickLineNumber(5);
  }
  const best = (times) => Math.min(...times);
  t.diagnostic(`with a breakpoint ${withBreakpoint.join(', ')} ms, without ${without.join(', ')} ms`);
  assert.ok(best(withBreakpoint) <= 1.5 * best(without),
    `with a breakpoint ${withBreakpoint.join(', ')} ms, without ${without.join(', ')} ms`);
});

test('arrays show in the variables panel at a breakpoint, element by element', async () => {
  await page.chooseSample('arrays.bas');
  await page.clickLineNumber(27);
  await page.press('run');
  await page.waitFor('paused');
  assert.equal(await page.markedLine('paused'), 'FOR R% = 1 TO 7');
  const p = await page.arrayElements('P%');
  const rows = [1, 2, 3, 4, 5, 6, 7].map((r) => [1, 2, 3, 4, 5, 6, 7].map((c) => p[`${r},${c}`]).join(' '));
  assert.deepEqual(rows, ['1 0 0 0 0 0 0', '1 1 0 0 0 0 0', '1 2 1 0 0 0 0', '1 3 3 1 0 0 0', '1 4 6 4 1 0 0',
    '1 5 10 10 5 1 0', '1 6 15 20 15 6 1']);
  assert.equal(await page.page.textContent('#variables tr[data-name="SIEVE%"] td:first-child'), 'SIEVE%(50)');
  await page.press('stop');
  await page.waitFor('idle');
});

test('an error shows its message and code and marks its line', async () => {
  await page.paste('PRINT 1\nX = 1 / 0 + 2\nPRINT 2\n');
  await page.press('run');
  await page.waitFor('idle');
  assert.equal(await page.status(), 'Error in line 2: Divide by zero (code 1).');
  assert.equal(await page.markedLine('error'), 'X = 1 / 0 + 2');
  assert.equal(await page.output(), '1\n');
});

test('a program that does not load says why, and the next one runs', async () => {
  await page.paste('10 PRINT 1\n10 PRINT 2\n');
  await page.press('run');
  await page.waitFor('idle');
  assert.equal(await page.status(), 'The program did not load: Duplicate label in program (code 10), line 2.');
  assert.equal(await page.markedLine('error'), '10 PRINT 2');
  await page.paste('PRINT "fixed"\n');
  await page.press('run');
  await page.waitFor('idle');
  assert.equal(await page.output(), 'fixed\n');
});

test('an endless loop leaves the page working until Stop, pressed twice, ends it', async () => {
  await page.paste(LOOP);
  await page.press('run');
  await page.waitFor('running');
  // The page answers while the loop runs.
  await page.typeInput('"typed while running"');
  assert.equal(await page.page.inputValue('#input'), '"typed while running"');
  await new Promise((done) => setTimeout(done, 300));
  assert.equal(await page.state(), 'running');
  await page.press('stop');
  await page.press('stop');
  await page.waitFor('idle');
  assert.match(await page.status(), /^(Stopped|Already stopped) in front of line [23]\.$/);
  assert.match(await page.markedLine('stopped'), /^(10 X% = X% \+ 1|GOTO 10)$/);
  assert.ok(Number(await page.variable('X%')) > 1000, 'the loop ran');
  await page.typeInput('');
  // Once a program has ended by itself, Stop has nothing to do.
  await page.chooseSample('hello.bas');
  await page.press('run');
  await page.waitFor('idle');
  await page.press('stop');
  assert.equal(await page.status(), 'Nothing is running, so there is nothing to stop.');
});

test('INPUT reads the input box first, then waits for a line typed below the output', async () => {
  await page.chooseSample('input.bas');
  await page.typeInput('"Ada"\n3\n');
  await page.press('run');
  await page.waitFor('idle');
  assert.equal(await page.output(), 'What is your name?\nHow many stars?\nHello, Ada! ***\n');
  await page.typeInput('"Ada"');
  await page.press('run');
  await page.waitFor('waiting');
  assert.equal(await page.status(), 'The program waits for input in line 9: type a line below the output and press Enter.');
  assert.equal(await page.markedLine('waiting'), 'INPUT N%');
  await page.typeLine('2');
  await page.waitFor('idle');
  assert.equal(await page.output(), 'What is your name?\nHow many stars?\n2\nHello, Ada! **\n');
  assert.equal(await page.status(), 'Finished at the end of the program.');
  await page.typeInput('');
});

test('a guessing game is played through INPUT, one typed guess at a time, and Stop ends it while it waits', async () => {
  await page.paste(GUESS);
  await page.typeInput('');
  await page.press('run');
  await page.waitFor('waiting');
  assert.match(await page.status(), /^The program waits for input in line 3/);
  assert.equal(await page.page.evaluate(() => document.activeElement.id), 'console-line');
  await page.page.keyboard.type('3');
  await page.page.keyboard.press('Enter');
  await page.waitFor('waiting');
  assert.equal(await page.output(), '3\nNO\n');
  await page.typeLine('5');
  await page.waitFor('waiting');
  assert.equal(await page.output(), '3\nNO\n5\nNO\n');
  await page.page.screenshot({ path: `${web}screenshot-input-waiting.png` });
  await page.typeLine('7');
  await page.waitFor('idle');
  assert.equal(await page.output(), '3\nNO\n5\nNO\n7\nYES\n');
  assert.equal(await page.variable('G%'), '7');

  await page.press('run');
  await page.waitFor('waiting');
  await page.press('stop');
  await page.waitFor('idle');
  assert.equal(await page.status(), 'Stopped in front of line 3.');
});

test('a value typed while paused at an INPUT is what the INPUT reads', async () => {
  await page.paste('A% = 0\nINPUT A%\nPRINT A% * 2\n');
  await page.typeInput('');
  await page.clickLineNumber(2);
  await page.press('run');
  await page.waitFor('paused');
  await page.typeLine('21');
  assert.equal(await page.state(), 'paused');
  await page.press('continue');
  await page.waitFor('idle');
  assert.equal(await page.output(), '21\n42\n');
  await page.clickLineNumber(2);
});

// A GOSUB in a FOR loop that prints and draws random numbers.
const STEPPED = 'DIM T%(3)\nS = 0\nFOR I% = 1 TO 3\nT%(I%) = I% * I%\nGOSUB 100\nNEXT I%\nPRINT "sum"; S\nEND\n' +
  '100 S = S + T%(I%) + RND\nPRINT I%, T%(I%), S\nRETURN\n';

// Presses a button and waits for the pause it leads to.
async function pausedBy(button, options) {
  await page.press(button, options);
  await page.waitFor('paused');
}

// What the page shows where the run stands; the watch is S.
async function shown() {
  const variables = await page.page.$$eval('#variables tr[data-name]',
    (rows) => rows.map((row) => `${row.dataset.name} ${row.cells[2].textContent}`));
  const s = variables.find((v) => v.startsWith('S '));
  const watch = s ? `= ${s.slice(2)}` : 'Use variable before definition (code 7)';
  await page.watchShows(watch);
  return {
    line: Number((await page.status()).match(/in front of line (\d+)/)[1]),
    marked: await page.markedLine('paused'),
    variables,
    output: await page.output(),
    stack: await page.callStack(),
    watch,
  };
}

test('Back goes back to what each step showed, and stepping on again shows the same', async () => {
  await page.paste(STEPPED);
  await page.watch('S');
  await pausedBy('step');
  const steps = [await shown()];
  for (let i = 1; i <= 10; i++) {
    await pausedBy('step');
    steps.push(await shown());
  }
  assert.ok(steps[10].output.includes('\n'), 'the steps printed');
  for (let i = 9; i >= 5; i--) {
    await pausedBy('back');
    assert.deepEqual(await shown(), steps[i], `back to step ${i}`);
    if (i === 8) {
      assert.match(await page.status(), /^Back in front of line 6\. /);
      await page.page.evaluate(() => window.scrollTo(0, 0));
      await page.page.screenshot({ path: `${web}screenshot-step-back.png` });
    }
  }
  for (let i = 6; i <= 10; i++) {
    await pausedBy('step');
    assert.deepEqual(await shown(), steps[i], `on again to step ${i}`);
  }
  // Shift goes back to the last stop at a breakpoint's line, or without
  // one to the first step.
  const line = steps[3].line;
  await page.clickLineNumber(line);
  await page.page.keyboard.press('Shift+F7');
  await page.waitFor('paused');
  assert.deepEqual(await shown(), steps[steps.findLastIndex((step, i) => i < 10 && step.line === line)]);
  await page.clickLineNumber(line);
  await pausedBy('back', { modifiers: ['Shift'] });
  assert.deepEqual(await shown(), steps[0]);
  assert.ok(await page.page.isDisabled('#back'));
  await page.watch('');
});

test('Back is disabled with no step behind the run, and a new run or program starts over', async () => {
  await page.paste('A = 1\nB = 2\nC = 3\n');
  assert.ok(await page.page.isDisabled('#back'), 'before a run');
  await pausedBy('step');
  assert.ok(await page.page.isDisabled('#back'), 'at the first step');
  await pausedBy('step');
  assert.ok(await page.page.isEnabled('#back'));
  // A run from here: Back goes to its start, and no further.
  await page.clickLineNumber(3);
  await pausedBy('run');
  await pausedBy('back');
  assert.match(await page.status(), /^Back in front of line 1, the earliest step kept\./);
  assert.ok(await page.page.isDisabled('#back'));
  // A run that ended is taken up again; a program loaded is a new start.
  await page.press('stop');
  await page.waitFor('idle');
  assert.ok(await page.page.isEnabled('#back'));
  await page.clickLineNumber(3);
  await page.chooseSample('hello.bas');
  assert.ok(await page.page.isDisabled('#back'));
});

test('after Back an INPUT reads the input box again and waits again for the lines typed since', async () => {
  await page.paste('INPUT A%\nPRINT A% * 2\nINPUT B%\nPRINT A% + B%\n');
  await page.typeInput('3');
  await page.press('run');
  await page.waitFor('waiting');
  await page.typeLine('4');
  await page.waitFor('idle');
  assert.equal(await page.output(), '6\n4\n7\n');
  await pausedBy('back');
  assert.deepEqual([await page.markedLine('paused'), await page.output()], ['INPUT B%', '6\n']);
  await pausedBy('back');
  assert.deepEqual([await page.markedLine('paused'), await page.output()], ['INPUT A%', '']);
  await page.press('continue');
  await page.waitFor('waiting');
  assert.equal(await page.output(), '6\n');
  await page.typeLine('5');
  await page.waitFor('idle');
  assert.equal(await page.output(), '6\n5\n8\n');
  await page.typeInput('');
});

test('a pasted 1 MB program is refused with a message, and the page stays usable', async () => {
  const line = 'PRINT "a line of a very long program, pasted by mistake"\n';
  const big = line.repeat(Math.ceil((1 << 20) / line.length));
  await page.paste(big);
  assert.match(await page.status(), /^This program is 1,0\d\d KB long; the playground runs programs up to 256 KB/);
  await page.press('run');
  assert.equal(await page.state(), 'idle');
  assert.match(await page.status(), /up to 256 KB/);
  await page.chooseSample('hello.bas');
  await page.press('run');
  await page.waitFor('idle');
  assert.match(await page.output(), /^Hello from ybasic/);
});

test('a reload in the middle of a run says the run was abandoned and keeps the program', async () => {
  await page.paste(LOOP);
  await page.press('run');
  await page.waitFor('running');
  await new Promise((done) => setTimeout(done, 600));
  await page.page.reload();
  await page.waitFor('idle');
  assert.match(await page.status(), /^The page was reloaded while a program was running; that run was abandoned\./);
  assert.equal(await page.editorText(), LOOP);
  await page.paste('PRINT "after the reload"\n');
  await page.press('run');
  await page.waitFor('idle');
  assert.equal(await page.output(), 'after the reload\n');
});

test('the first program of every BASIC book, a PRINT loop, leaves the page responsive and stops within 1 s', async () => {
  await page.paste('10 PRINT "HELLO"\nGOTO 10\n');
  await page.press('run');
  await page.waitFor('running');
  const gap = await page.longestFrameGap(1500);
  assert.ok(gap < 250, `the page drew a frame at least every 250 ms while the loop printed (longest gap ${gap} ms)`);
  assert.match(await page.output(), /^(HELLO\n)+$/);
  const t0 = Date.now();
  await page.press('stop', { timeout: 1000 });
  await page.waitFor('idle', 1000);
  assert.ok(Date.now() - t0 < 1000, `stopped in ${Date.now() - t0} ms`);
  assert.match(await page.status(), /^Stopped in front of line [12]\.$/);
});

test('output is appended a frame at a time, never set again whole', async () => {
  await page.paste('REM nothing\n');
  await page.press('run');
  await page.waitFor('idle');
  await page.page.evaluate(() => {
    const seen = { added: 0, removed: 0, changed: 0 };
    window.outputMutations = seen;
    new MutationObserver((records) => {
      for (const r of records) {
        seen.added += r.addedNodes.length;
        seen.removed += r.removedNodes.length;
        if (r.type === 'characterData') seen.changed += 1;
      }
    }).observe(document.getElementById('output'), { childList: true, characterData: true, subtree: true });
  });
  // More lines than a few slices print: past the second slice the worker
  // waits for the page to draw, so the output cannot all land in one frame
  // however fast the interpreter is.
  await page.paste('FOR I% = 1 TO 1200\nPRINT I%\nFOR J% = 1 TO 300\nNEXT J%\nNEXT I%\n');
  await page.press('run');
  await page.waitFor('idle', 30000);
  const numbers = Array.from({ length: 1200 }, (_, i) => `${i + 1}\n`).join('');
  assert.equal(await page.output(), numbers);
  const seen = await page.page.evaluate(() => window.outputMutations);
  assert.ok(seen.added >= 2, `output came in several appends (${seen.added})`);
  assert.deepEqual([seen.removed, seen.changed], [0, 0], 'no text already shown was replaced');
});

test('output is capped by lines, cut at a line start, and says so', async () => {
  await page.paste('FOR I% = 1 TO 100000\nPRINT I%\nNEXT I%\n');
  await page.press('run');
  await page.waitFor('idle', 60000);
  const lines = (await page.output()).split('\n');
  assert.equal(lines.pop(), '');
  assert.ok(lines.length <= 5000, `${lines.length} lines kept`);
  assert.equal(lines.at(-1), '100000');
  assert.equal(lines[0], String(100001 - lines.length), 'the first line kept is whole');
  assert.match(await page.page.textContent('#output-note'), /earlier output/i);
  assert.ok(await page.page.isVisible('#output-note'));
});

test('an unclosed string on line 1 is reported and marked on line 1', async () => {
  await page.paste('10 PRINT "HELLO\nGOTO 10\n');
  await page.press('run');
  await page.waitFor('idle');
  assert.equal(await page.status(), 'The program did not load: String do not have right quote (code 57), line 1.');
  assert.equal(await page.markedLine('error'), '10 PRINT "HELLO');
});

test('the program, its breakpoints, the input and the font size are kept, in a new tab too', async () => {
  await page.paste('A = 1\nB = 2\nC = 3\n');
  await page.clickLineNumber(2);
  await page.typeInput('"kept"');
  await page.page.selectOption('#font-size', '18');
  await page.saved('A = 1\nB = 2\nC = 3\n');
  await page.page.reload();
  await page.waitFor('idle');
  assert.equal(await page.editorText(), 'A = 1\nB = 2\nC = 3\n');
  assert.deepEqual(await page.breakpoints(), [2]);
  assert.equal(await page.page.inputValue('#input'), '"kept"');
  assert.equal(await page.page.inputValue('#font-size'), '18');
  const tab = await page.another();
  assert.equal(await tab.editorText(), 'A = 1\nB = 2\nC = 3\n');
  assert.deepEqual(await tab.breakpoints(), [2]);
  await tab.close();
  await page.page.selectOption('#font-size', '14');
  await page.typeInput('');
});

test('a share link carries the program, compressed, and opens it', async () => {
  const program = `REM shared\n${'PRINT "Hello, world"\n'.repeat(30)}`;
  await page.paste(program);
  await page.press('share');
  await page.page.waitForFunction(() => document.getElementById('share-link').value !== '');
  const link = await page.page.inputValue('#share-link');
  assert.match(link, /^http:\/\/127\.0\.0\.1:\d+\/#code=[A-Za-z0-9_-]+$/);
  assert.ok(link.length < program.length, 'the program is compressed');
  await page.paste('PRINT "something else"\n');
  const tab = await page.another(link);
  assert.equal(await tab.editorText(), program);
  assert.match(await tab.status(), /^Opened the /);
  assert.equal(await tab.page.evaluate(() => location.hash), '', 'a reload keeps later edits, not the link');
  await tab.press('run');
  await tab.waitFor('idle');
  assert.equal(await tab.output(), 'Hello, world\n'.repeat(30));
  await tab.close();
});

test('a damaged link, or one that unpacks to too much, is refused with a word and changes nothing', async () => {
  await page.paste('PRINT "mine"\n');
  await page.saved('PRINT "mine"\n');
  const huge = await page.page.evaluate(async () => {
    const bytes = new TextEncoder().encode('PRINT 1\n'.repeat(200000));
    const packed = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const code = new Uint8Array(await new Response(packed).arrayBuffer());
    return btoa(String.fromCharCode(...code)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  });
  for (const code of ['!!!', 'AAAA', huge, '']) {
    const tab = await page.another(`${page.url}#code=${code}`);
    assert.equal(await tab.editorText(), 'PRINT "mine"\n', code.slice(0, 10));
    assert.match(await tab.status(), /link holds no program that can be read/, code.slice(0, 10));
    await tab.close();
  }
});

test('a program is saved as a .bas file and opened from one', async () => {
  const program = 'PRINT "saved"\n';
  await page.paste(program);
  const [download] = await Promise.all([page.page.waitForEvent('download'), page.press('download')]);
  assert.equal(download.suggestedFilename(), 'program.bas');
  assert.equal(readFileSync(await download.path(), 'utf8'), program);
  const questions = [];
  page.page.once('dialog', (dialog) => {
    questions.push(dialog.message());
    dialog.accept();
  });
  await page.page.setInputFiles('#open-file', { name: 'opened.bas', mimeType: 'text/plain', buffer: Buffer.from('PRINT "opened"\r\n') });
  await page.page.waitForFunction(() => window.playground.editor.text() === 'PRINT "opened"\n');
  assert.equal(questions.length, 1, 'opening over edited code asks first');
  assert.match(await page.status(), /opened\.bas/);
  await page.press('run');
  await page.waitFor('idle');
  assert.equal(await page.output(), 'opened\n');
});

test('picking a sample over edited code asks first', async () => {
  const questions = [];
  const answer = (accept) => page.page.once('dialog', (dialog) => {
    questions.push(dialog.message());
    return accept ? dialog.accept() : dialog.dismiss();
  });
  const pick = (name) => page.page.selectOption('#samples', { label: name });
  await page.chooseSample('hello.bas');
  await page.paste('PRINT "mine"\n');
  answer(false);
  await pick('loops.bas');
  assert.equal(questions.length, 1);
  assert.equal(await page.editorText(), 'PRINT "mine"\n');
  answer(true);
  await pick('loops.bas');
  assert.equal(questions.length, 2);
  assert.equal(await page.editorText(), sample('loops.bas'));
  // A sample as it was loaded is no work to lose.
  await pick('hello.bas');
  assert.equal(questions.length, 2);
  assert.equal(await page.editorText(), sample('hello.bas'));
});

// Whether each control is on screen, not covered, and the page needs no
// sideways scrolling; measured at the top and scrolled to the bottom.
async function reachable(page) {
  return page.page.evaluate(async () => {
    const ids = ['run', 'back', 'step', 'step-over', 'step-out', 'continue', 'stop', 'samples', 'open', 'download', 'share', 'font-size', 'help-button'];
    const report = [];
    for (const y of [0, 1e6]) {
      window.scrollTo(0, y);
      await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
      for (const id of ids) {
        const r = document.getElementById(id).getBoundingClientRect();
        const onScreen = r.width > 0 && r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
        const top = onScreen && document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        if (!top || !(top === document.getElementById(id) || document.getElementById(id).contains(top)))
          report.push(`${id} not reachable at scroll ${y}`);
      }
    }
    window.scrollTo(0, 0);
    if (document.documentElement.scrollWidth > innerWidth) report.push(`page is ${document.documentElement.scrollWidth} px wide`);
    const input = document.getElementById('input').getBoundingClientRect();
    if (input.height < 36) report.push(`input box ${input.height} px high`);
    return report;
  });
}

test('on a phone and at 200 % zoom every control is reachable and nothing scrolls sideways', async () => {
  await page.chooseSample('arrays.bas');
  // 1280 x 800 at 200 % zoom lays out as 640 x 400 CSS pixels.
  for (const [width, height] of [[390, 844], [640, 400], [1280, 800]]) {
    await page.page.setViewportSize({ width, height });
    assert.deepEqual(await reachable(page), [], `${width} x ${height}`);
  }
});

test('the page follows a dark system theme, and the font size control sizes the code', async () => {
  const colours = () => page.page.evaluate(() => {
    const luminance = (element) => {
      const [r, g, b] = getComputedStyle(element).backgroundColor.match(/\d+/g).map(Number);
      return (r + g + b) / 3;
    };
    return [luminance(document.body), luminance(document.querySelector('.cm-editor')),
      luminance(document.querySelector('.cm-gutters'))];
  });
  await page.page.emulateMedia({ colorScheme: 'dark' });
  for (const level of await colours()) assert.ok(level < 80, `dark background (${level})`);
  await page.page.emulateMedia({ colorScheme: 'light' });
  for (const level of await colours()) assert.ok(level > 180, `light background (${level})`);
  const sizes = () => page.page.evaluate(() => ['.cm-content', '#output', '#input', '#variables td']
    .map((s) => getComputedStyle(document.querySelector(s)).fontSize));
  await page.page.selectOption('#font-size', '20');
  assert.deepEqual(await sizes(), ['20px', '20px', '20px', '20px']);
  await page.page.selectOption('#font-size', '14');
  assert.deepEqual(await sizes(), ['14px', '14px', '14px', '14px']);
});

test('keyboard shortcuts run, step, continue and set breakpoints; the help lists them and the whole language', async () => {
  await page.paste('A = 1\nB = 2\nC = 3\nPRINT A + B + C\n');
  await page.page.click('.cm-line:nth-child(3)');
  await page.page.keyboard.press('F9');
  assert.deepEqual(await page.breakpoints(), [3]);
  await page.page.keyboard.press('Control+Enter');
  await page.waitFor('paused');
  assert.equal(await page.markedLine('paused'), 'C = 3');
  await page.page.keyboard.press('F10');
  await page.waitFor('paused');
  assert.equal(await page.markedLine('paused'), 'PRINT A + B + C');
  await page.page.keyboard.press('F8');
  await page.waitFor('idle');
  assert.equal(await page.output(), '6\n');
  await page.page.keyboard.press('F9');
  assert.deepEqual(await page.breakpoints(), []);
  assert.equal(await page.editorText(), 'A = 1\nB = 2\nC = 3\nPRINT A + B + C\n', 'no key typed into the program');

  assert.equal(await page.page.isVisible('#help'), false);
  await page.press('help-button');
  assert.ok(await page.page.isVisible('#help'));
  const shortcuts = await page.page.textContent('#help-shortcuts');
  for (const key of ['Ctrl+Enter', 'F10', 'Shift+F10', 'Shift+F11', 'F8', 'F7', 'Shift+F7', 'F9']) assert.ok(shortcuts.includes(key), key);
  const first = (selector) => page.page.$$eval(selector, (terms) => terms.map((t) => t.textContent.split(/[ (]/)[0]));
  assert.deepEqual(await first('#help-statements dt'), STATEMENTS);
  assert.deepEqual(await first('#help-builtins dt'), FUNCTIONS);
  assert.equal(await page.page.locator('#help-statements dd').count(), 22);
  assert.equal(await page.page.locator('#help-builtins dd').count(), 18);
  await page.page.keyboard.press('Escape');
  assert.equal(await page.page.isVisible('#help'), false);
});

test('after END the variables show the state at the end, strings quoted and changes highlighted', async () => {
  await page.paste('A% = 1\nS$ = ""\nT$ = "hi"\nA% = 2\nB = 1.5\nEND\nPRINT "never"\n');
  await page.clickLineNumber(4);
  await page.press('run');
  await page.waitFor('paused');
  assert.deepEqual([await page.variable('A%'), await page.variable('S$'), await page.variable('T$')], ['1', '""', '"hi"']);
  assert.deepEqual(await page.changedVariables(), []);
  await page.press('step');
  await page.waitFor('paused');
  assert.equal(await page.variable('A%'), '2');
  assert.deepEqual(await page.changedVariables(), ['A%']);
  await page.press('continue');
  await page.waitFor('idle');
  assert.equal(await page.status(), 'Finished at END.');
  assert.deepEqual(await page.variableNames(), ['A%', 'B', 'S$', 'T$']);
  assert.equal(await page.variable('B'), '1.5');
  assert.deepEqual(await page.changedVariables(), ['B']);
  assert.match(await page.page.textContent('#variables-when'), /at the end/);
});

test('an array of three dimensions shows its elements with their indices, a page at a time, and one on demand', async () => {
  await page.paste('DIM T%(3, 4, 10)\nFOR I% = 1 TO 3\nFOR J% = 1 TO 4\nFOR K% = 1 TO 10\n' +
    'T%(I%, J%, K%) = I% * 100 + J% * 10 + K% - 1\nNEXT K%\nNEXT J%\nNEXT I%\n');
  await page.press('run');
  await page.waitFor('idle');
  assert.equal(await page.page.textContent('#variables tr[data-name="T%"] td:first-child'), 'T%(3, 4, 10)');
  let shown = await page.arrayElements('T%');
  assert.equal(shown['1,1,1'], '110');
  assert.equal(shown['1,2,10'], '129');
  assert.ok(Object.keys(shown).length < 120, 'one page, not all 120 elements');
  const view = '#variables .elements[data-of="T%"]';
  assert.match(await page.page.textContent(`${view} .range`), /^1–\d+ of 120$/);
  while (!shown['3,4,10']) {
    await page.page.click(`${view} button.next`);
    await page.page.waitForFunction((v) => !document.querySelector(`${v} .range`).textContent.startsWith('1–'), view);
    shown = await page.arrayElements('T%');
  }
  assert.equal(shown['3,4,10'], '349');
  assert.ok(await page.page.isDisabled(`${view} button.next`));
  await page.page.fill(`${view} .inspect input`, '2, 3, 5');
  await page.page.press(`${view} .inspect input`, 'Enter');
  await page.page.waitForFunction((v) => document.querySelector(`${v} .inspect output`).textContent !== '', view);
  assert.equal(await page.page.textContent(`${view} .inspect output`), 'T%(2, 3, 5) = 234');
  await page.page.fill(`${view} .inspect input`, '4, 1, 1');
  await page.page.press(`${view} .inspect input`, 'Enter');
  await page.page.waitForFunction((v) => document.querySelector(`${v} .inspect output`).textContent.includes('4, 1, 1'), view);
  assert.match(await page.page.textContent(`${view} .inspect output`), /T%\(4, 1, 1\): no such element/);
});

test('a one-line hint stands beside the errors beginners meet, and the message is unchanged', async () => {
  const cases = [
    ['print "hi"\n', '', "Error in line 1: Missing '=' (code 8).", /capital/],
    ['INPUT A$\nPRINT A$\n', 'Ada', 'Error in line 1: Use variable before definition (code 7).', /quotes/],
    ['FOR I = 1 TO 0\nPRINT I\n', '', 'Error in line 2: Do not found NEXT operator for FOR operator (code 66).', /NEXT/],
    ['X = 1 / 0\n', '', 'Error in line 1: Divide by zero (code 1).', /^$/],
    ['X = 1\nY = X Z\n', '', "Error in line 2: Missing '=' (code 8).", /^$/],
  ];
  for (const [program, input, message, hint] of cases) {
    await page.paste(program);
    await page.typeInput(input);
    await page.press('run');
    await page.waitFor('idle');
    assert.equal(await page.status(), message);
    assert.match(await page.page.textContent('#hint'), hint, program);
  }
  await page.typeInput('');
});

test('a program past the memory limit ends with error 91, and the page says what the limit is', async () => {
  await page.paste('DIM A$(100000)\nB$ = "x"\nFOR I% = 1 TO 16\nB$ = B$ + B$\nNEXT I%\n' +
    'FOR I% = 1 TO 100000\nA$(I%) = B$\nNEXT I%\n');
  await page.press('run');
  await page.waitFor('idle', 30000);
  assert.equal(await page.status(), 'Error in line 7: Memory limit reached (code 91).');
  assert.match(await page.page.textContent('#hint'), /64 MB/);
});

test('screenshots on a phone and on a laptop, light and dark', async () => {
  for (const [name, width, height] of [['phone', 390, 844], ['laptop', 1280, 800]]) {
    for (const scheme of ['light', 'dark']) {
      await page.page.setViewportSize({ width, height });
      await page.page.emulateMedia({ colorScheme: scheme });
      await page.chooseSample('arrays.bas');
      await page.clickLineNumber(27);
      await page.press('run');
      await page.waitFor('paused');
      await page.arrayElements('P%');
      await page.page.evaluate(() => window.scrollTo(0, 0));
      await page.page.screenshot({ path: `${web}screenshot-${name}-${scheme}.png` });
      await page.press('stop');
      await page.waitFor('idle');
    }
  }
  await page.page.setViewportSize({ width: 1280, height: 800 });
  await page.page.emulateMedia({ colorScheme: 'light' });
});

test('a screenshot of the call stack and the watch at a pause in a GOSUB inside a loop', async () => {
  await page.chooseSample('subroutines.bas');
  await page.clickLineNumber(26);
  await page.watch('A% + B%');
  await page.press('run');
  await page.waitFor('paused');
  await page.press('continue');
  await page.waitFor('paused');
  await page.watchShows('= 2');
  await page.page.evaluate(() => window.scrollTo(0, 0));
  await page.page.screenshot({ path: `${web}screenshot-call-stack.png` });
  await page.press('stop');
  await page.waitFor('idle');
  await page.clickLineNumber(26);
  await page.watch('');
});

test('the page raised no script errors', () => {
  assert.deepEqual(page.errors, []);
});
