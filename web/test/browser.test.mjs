// The playground in a real browser: running, breakpoints, stepping, errors,
// stopping endless loops, INPUT, and the bad input a person may give it.
import { after, before, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

import { PlaygroundDriver } from './playground-driver.mjs';

const dist = fileURLToPath(new URL('../dist/', import.meta.url));
const screenshot = fileURLToPath(new URL('../screenshot.png', import.meta.url));
const LOOP = 'X% = 0\n10 X% = X% + 1\nGOTO 10\nPRINT "never"\n';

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

test('arrays show in the variables panel at a breakpoint (the README screenshot)', async () => {
  await page.chooseSample('arrays.bas');
  await page.clickLineNumber(27);
  await page.press('run');
  await page.waitFor('paused');
  assert.equal(await page.markedLine('paused'), 'FOR R% = 1 TO 7');
  assert.equal(await page.variable('P%'), '(1, 0, 0, 0, 0, 0, 0)\n(1, 1, 0, 0, 0, 0, 0)\n(1, 2, 1, 0, 0, 0, 0)\n' +
    '(1, 3, 3, 1, 0, 0, 0)\n(1, 4, 6, 4, 1, 0, 0)\n(1, 5, 10, 10, 5, 1, 0)\n(1, 6, 15, 20, 15, 6, 1)');
  assert.equal(await page.page.textContent('#variables tr[data-name="SIEVE%"] td:first-child'), 'SIEVE%(50)');
  await page.page.screenshot({ path: screenshot });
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

test('INPUT reads the input box, and an empty box is the end of input', async () => {
  await page.chooseSample('input.bas');
  await page.typeInput('"Ada"\n3\n');
  await page.press('run');
  await page.waitFor('idle');
  assert.equal(await page.output(), 'What is your name?\nHow many stars?\nHello, Ada! ***\n');
  await page.typeInput('');
  await page.press('run');
  await page.waitFor('idle');
  assert.equal(await page.output(), 'What is your name?\nHow many stars?\nHello, stranger! \n');
  assert.match(await page.status(), /INPUT found the input box empty: it read the end of input/);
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

test('the page raised no script errors', () => {
  assert.deepEqual(page.errors, []);
});
