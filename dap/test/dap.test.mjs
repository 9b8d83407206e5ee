// ybdap driven by a Debug Adapter Protocol client, as an editor drives it:
// breakpoints, the call stack, variables, evaluation, steps, pause, errors
// and the program's output.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import pkg from '@vscode/debugadapter-testsupport';

const { DebugClient } = pkg;
const root = fileURLToPath(new URL('../../', import.meta.url));
const adapter = process.env.YBDAP ?? join(root, 'build', 'dap', 'ybdap');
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
  dc = new DebugClient(adapter, '', 'ybasic');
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
  assert.deepEqual(stackFrames.map((f) => [f.name, f.line]), [['subroutine', 7], ['program', 3]]);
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
  await assert.rejects(dc.launch({ program: join(dir, 'missing.bas') }), /Error read input stream/);
});
