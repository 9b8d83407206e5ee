// "yb15 --dap" driven by a Debug Adapter Protocol client, as an editor
// drives it: breakpoints, the call stack, variables, evaluation, steps,
// pause, errors, limits, input and the program's output.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import pkg from '@vscode/debugadapter-testsupport';

const { DebugClient } = pkg;
const root = fileURLToPath(new URL('../../', import.meta.url));
const yb15 = process.env.YB15 ?? join(root, 'build', 'yb15');
const dir = mkdtempSync(join(tmpdir(), 'ybdap-'));

function program(name, text) {
  const path = join(dir, name);
  writeFileSync(path, text);
  return path;
}

const sums = program('sums.bas', [
  'S% = 0',            // 1
  'FOR I% = 1 TO 3',   // 2
  'GOSUB 100',         // 3
  'NEXT I%',           // 4
  'PRINT "S="; S%',    // 5
  'END',               // 6
  '100 S% = S% + I%',  // 7
  'RETURN',            // 8
  '',
].join('\n'));

let dc;
beforeEach(async () => {
  dc = new DebugClient(yb15, '--dap', 'ybasic');
  await dc.start();
});
afterEach(async () => {
  await dc.stop();
});

async function values(frameId) {
  const { body: { scopes } } = await dc.scopesRequest({ frameId });
  const all = {};
  for (const scope of scopes) {
    const { body: { variables } } = await dc.variablesRequest({ variablesReference: scope.variablesReference });
    all[scope.name] = Object.fromEntries(variables.map((v) => [v.name, v.value]));
  }
  return all;
}

test('a breakpoint in a subroutine: stack, variables, evaluation, steps, output', async () => {
  await dc.hitBreakpoint({ program: sums }, { path: sums, line: 7 });
  const { body: { stackFrames } } = await dc.stackTraceRequest({ threadId: 1 });
  assert.deepEqual(stackFrames.map((f) => [f.name, f.line]), [['GOSUB 100 (line 3)', 7], ['main program', 3]]);
  assert.deepEqual(await values(stackFrames[0].id), {
    Variables: { 'I%': '1', 'S%': '0' },
    'FOR loops': { 'I%': 'TO 3 STEP 1 (line 2)' },
  });
  const { body: sum } = await dc.evaluateRequest({ expression: 'S% + I% * 10', frameId: 0 });
  assert.equal(sum.result, '10');
  await assert.rejects(dc.evaluateRequest({ expression: 'RND', frameId: 0 }), /not allowed/);

  await Promise.all([dc.nextRequest({ threadId: 1 }), dc.assertStoppedLocation('step', { line: 8 })]);
  await Promise.all([dc.stepOutRequest({ threadId: 1 }), dc.assertStoppedLocation('step', { line: 4 })]);
  await Promise.all([dc.continueRequest({ threadId: 1 }), dc.assertStoppedLocation('breakpoint', { line: 7 })]);
  assert.equal((await values(0)).Variables['I%'], '2');

  await dc.setBreakpointsRequest({ source: { path: sums }, breakpoints: [] });
  const output = dc.waitForEvent('output');
  await Promise.all([dc.continueRequest({ threadId: 1 }), dc.waitForEvent('terminated')]);
  assert.equal((await output).body.output, 'S=6\n');
});

test('a line without a statement is not verified; stop on entry and step in', async () => {
  const blank = program('blank.bas', 'X = 1\n\nGOSUB 10\nEND\n10 Y = 2\nRETURN\n');
  await dc.launch({ program: blank, stopOnEntry: true });
  const { body } = await dc.setBreakpointsRequest({ source: { path: blank }, breakpoints: [{ line: 2 }, { line: 5 }] });
  assert.deepEqual(body.breakpoints.map((b) => b.verified), [false, true]);
  await Promise.all([dc.configurationDoneRequest(), dc.assertStoppedLocation('entry', { line: 1 })]);
  await Promise.all([dc.stepInRequest({ threadId: 1 }), dc.assertStoppedLocation('step', { line: 3 })]);
  await Promise.all([dc.stepInRequest({ threadId: 1 }), dc.assertStoppedLocation('step', { line: 5 })]);
});

test('pause stops a program that never ends', async () => {
  const loop = program('loop.bas', '10 X% = X% + 1\nGOTO 10\n');
  await Promise.all([dc.configurationSequence(), dc.launch({ program: loop })]);
  await new Promise((resolve) => setTimeout(resolve, 200));
  await Promise.all([dc.pauseRequest({ threadId: 1 }), dc.waitForEvent('stopped')]);
  assert.ok(Number((await dc.evaluateRequest({ expression: 'X%', frameId: 0 })).body.result) > 0);
});

test('an error stops with its message and line, and a missing program fails the launch', async () => {
  const failing = program('fail.bas', 'X = 1\nY = X / 0\nPRINT "after"\n');
  const stopped = dc.waitForEvent('stopped');
  const stderr = dc.assertOutput('stderr', 'error 1 in line 2: Divide by zero');
  await Promise.all([dc.configurationSequence(), dc.launch({ program: failing })]);
  assert.equal((await stopped).body.reason, 'exception');
  await stderr;
  await Promise.all([dc.continueRequest({ threadId: 1 }), dc.assertOutput('stdout', 'after'),
                     dc.waitForEvent('terminated')]);
  await assert.rejects(dc.launch({ program: join(dir, 'missing.bas') }), /cannot be read/);
});

const nested = program('nested.bas', [
  'DIM M%(2, 3)',           // 1
  'FOR I% = 1 TO 5',        // 2
  'M%(1 + I% / 4, 1 + I% / 2) = I%', // 3
  'GOSUB 100',              // 4
  'NEXT I%',                // 5
  'END',                    // 6
  '100 T% = T% + I%',       // 7
  'GOSUB 200',              // 8
  'RETURN',                 // 9
  '200 U% = U% + 1',        // 10
  'RETURN',                 // 11
  '',
].join('\n'));

test('a conditional breakpoint, a hit count, a logpoint; nested GOSUBs; arrays by dimension; setVariable', async () => {
  await Promise.all([dc.waitForEvent('initialized').then(() => dc.setBreakpointsRequest({
    source: { path: nested },
    breakpoints: [{ line: 10, condition: 'I% >= 3' }, { line: 7, hitCondition: '4' },
                  { line: 9, logMessage: 'return with T%={T%}' }],
  })).then(() => dc.configurationDoneRequest()), dc.launch({ program: nested }),
  dc.assertStoppedLocation('breakpoint', { line: 10 })]);
  const { body: { stackFrames } } = await dc.stackTraceRequest({ threadId: 1 });
  assert.deepEqual(stackFrames.map((f) => [f.name, f.line]),
    [['GOSUB 200 (line 8)', 10], ['GOSUB 100 (line 4)', 8], ['main program', 4]]);
  assert.equal((await dc.evaluateRequest({ expression: 'I%', context: 'watch' })).body.result, '3');

  // Arrays open one dimension at a time, paged.
  const { body: { variables } } = await dc.variablesRequest({ variablesReference: 1 });
  const m = variables.find((v) => v.name === 'M%');
  assert.equal(m.value, 'array(2, 3)');
  assert.equal(m.indexedVariables, 2);
  const rows = (await dc.variablesRequest({ variablesReference: m.variablesReference })).body.variables;
  assert.deepEqual(rows.map((r) => r.name), ['M%(1, ...)', 'M%(2, ...)']);
  const cells = (await dc.variablesRequest({ variablesReference: rows[0].variablesReference, start: 1, count: 2 }))
    .body.variables;
  assert.deepEqual(cells.map((c) => [c.name, c.value]), [['M%(1, 2)', '3'], ['M%(1, 3)', '0']]);

  const { body: set } = await dc.setVariableRequest({ variablesReference: 1, name: 'T%', value: 'T% * 100' });
  assert.equal(set.value, '600');
  await assert.rejects(dc.setVariableRequest({ variablesReference: 1, name: 'T%', value: '"text"' }), /cast/);

  // Step out of the inner subroutine, over the rest, into the next pass.
  await Promise.all([dc.stepOutRequest({ threadId: 1 }), dc.assertStoppedLocation('step', { line: 9 })]);
  await Promise.all([dc.stepOutRequest({ threadId: 1 }), dc.assertStoppedLocation('step', { line: 5 })]);
  await Promise.all([dc.continueRequest({ threadId: 1 }), dc.assertStoppedLocation('breakpoint', { line: 7 })]);
  assert.equal((await dc.evaluateRequest({ expression: 'I%' })).body.result, '4');
  await Promise.all([dc.continueRequest({ threadId: 1 }), dc.assertStoppedLocation('breakpoint', { line: 10 })]);
  // The logpoint writes its message and lets the program go on.
  await Promise.all([dc.continueRequest({ threadId: 1 }), dc.assertOutput('console', 'return with T%=604'),
                     dc.assertStoppedLocation('breakpoint', { line: 7 })]);
  await Promise.all([dc.terminateRequest(), dc.waitForEvent('terminated')]);
});

test('without the error filter an error ends the run with its code; exceptionInfo with it', async () => {
  const failing = program('fail2.bas', 'PRINT "x"\nY = 1 / 0\n');
  const exited = dc.waitForEvent('exited');
  await Promise.all([dc.waitForEvent('initialized')
    .then(() => dc.setExceptionBreakpointsRequest({ filters: [] }))
    .then(() => dc.configurationDoneRequest()), dc.launch({ program: failing })]);
  assert.equal((await exited).body.exitCode, 1);
});

test('the error filter stops with exceptionInfo', async () => {
  const failing = program('fail3.bas', 'Y = 1 / 0\n');
  await Promise.all([dc.configurationSequence(), dc.launch({ program: failing }),
                     dc.assertStoppedLocation('exception', { line: 1 })]);
  const { body } = await dc.exceptionInfoRequest({ threadId: 1 });
  assert.equal(body.exceptionId, 'error 1');
  assert.equal(body.description, 'Divide by zero');
});

test('INPUT from a file, or typed in the debug console while it waits', async () => {
  const ask = program('ask.bas', 'INPUT A\nINPUT B\nPRINT A * B\n');
  const inputs = program('ask.txt', '6\n');
  await Promise.all([dc.configurationSequence(), dc.launch({ program: ask, inputFile: inputs }),
                     dc.waitForEvent('stopped')]);
  const { body } = await dc.evaluateRequest({ expression: '7', context: 'repl' });
  assert.equal(body.result, 'input: 7');
  await Promise.all([dc.continueRequest({ threadId: 1 }), dc.assertOutput('stdout', '42'),
                     dc.waitForEvent('terminated')]);
});

test('the limits of an untrusted program', async () => {
  const loop = program('limit.bas', '10 GOTO 10\n');
  const exited = dc.waitForEvent('exited');
  await Promise.all([dc.configurationSequence(), dc.launch({ program: loop, statementLimit: 250000 }),
                     dc.assertOutput('stderr', 'error 94')]);
  assert.equal((await exited).body.exitCode, 94);
});

test('the time limit counts running time', async () => {
  const loop = program('time.bas', '10 GOTO 10\n');
  const exited = dc.waitForEvent('exited');
  await Promise.all([dc.configurationSequence(), dc.launch({ program: loop, timeLimit: 0.3 }),
                     dc.assertOutput('stderr', 'error 93')]);
  assert.equal((await exited).body.exitCode, 93);
});

test('bad messages get error responses', async () => {
  await dc.initializeRequest();
  await assert.rejects(dc.send('noSuchCommand', {}), /unknown request 'noSuchCommand'/);
  await assert.rejects(dc.send('launch', {}), /bad arguments/);
  await assert.rejects(dc.send('variables', { variablesReference: 77 }), /no such variables reference/);
  await assert.rejects(dc.launch({ program: join(dir, 'missing.bas') }), /cannot be read/);
  const big = program('big.bas', 'REM ' + 'x'.repeat(4000) + '\n');
  await assert.rejects(dc.launch({ program: big, memoryLimit: 0.001 }), /Memory limit reached \(error 91\)/);
  // A body that is not JSON: the adapter answers with an error and goes on.
  const raw = 'not json';
  dc.outputStream.write(`Content-Length: ${raw.length}\r\n\r\n${raw}`);
  const { body } = await dc.threadsRequest();
  assert.equal(body.threads.length, 1);
});
