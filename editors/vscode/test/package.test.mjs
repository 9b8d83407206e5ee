// The extension's manifest: the files it names, the debugger it declares,
// the configurations it offers, the language settings, and what goes into
// the package.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('..', import.meta.url));
const read = (path) => JSON.parse(readFileSync(join(here, path), 'utf8'));
const manifest = read('package.json');
const { languages, grammars, breakpoints, debuggers } = manifest.contributes;
const [debuggerEntry] = debuggers;
const launch = debuggerEntry.configurationAttributes.launch;

const LAUNCH_ATTRIBUTES = ['program', 'stopOnEntry', 'inputFile', 'timeLimit', 'statementLimit', 'memoryLimit', 'fileRoot'];

test('the files the manifest names exist and are JSON, the grammar under the scope it is declared with', () => {
  for (const { configuration } of languages) assert.ok(read(configuration));
  for (const { path, scopeName } of grammars) assert.equal(read(path).scopeName, scopeName);
});

test('grammar, breakpoints and debugger all serve the one language, for .bas files', () => {
  assert.deepEqual(languages.map((l) => [l.id, l.extensions]), [['basic-yb', ['.bas']]]);
  assert.deepEqual(grammars.map((g) => g.language), ['basic-yb']);
  assert.deepEqual(breakpoints.map((b) => b.language), ['basic-yb']);
  assert.deepEqual(debuggerEntry.languages, ['basic-yb']);
});

test('the debugger starts yb15 --dap from the PATH', () => {
  assert.equal(debuggerEntry.type, 'ybasic');
  // A relative "program" would be looked for inside the extension's folder;
  // a "runtime" without ./ is run as a command.
  assert.equal(debuggerEntry.program, undefined);
  assert.equal(debuggerEntry.runtime, 'yb15');
  assert.deepEqual(debuggerEntry.runtimeArgs, ['--dap']);
});

test('launch takes the attributes the adapter reads, the program required', () => {
  assert.deepEqual(Object.keys(launch.properties).sort(), [...LAUNCH_ATTRIBUTES].sort());
  assert.deepEqual(launch.required, ['program']);
  const types = Object.fromEntries(Object.entries(launch.properties).map(([name, p]) => [name, p.type]));
  assert.deepEqual(types, {
    program: 'string', stopOnEntry: 'boolean', inputFile: 'string', timeLimit: 'number',
    statementLimit: 'integer', memoryLimit: 'integer', fileRoot: 'string',
  });
});

test('the initial configurations and snippets use only declared attributes and name a program', () => {
  const bodies = [...debuggerEntry.initialConfigurations, ...debuggerEntry.configurationSnippets.map((s) => s.body)];
  assert.ok(bodies.length >= 2);
  for (const body of bodies) {
    assert.equal(body.type, 'ybasic');
    assert.equal(body.request, 'launch');
    assert.ok(body.name && body.program, JSON.stringify(body));
    for (const key of Object.keys(body)) {
      assert.ok(['type', 'request', 'name', ...LAUNCH_ATTRIBUTES].includes(key), key);
    }
  }
});

test('a word is a whole name with its type character, so hovers evaluate A$ and not A', () => {
  const config = read(languages[0].configuration);
  const word = new RegExp(config.wordPattern, 'g');
  const words = (line) => line.match(word);
  assert.deepEqual(words('PRINT A$; X_1%, INT%(3.5)'), ['PRINT', 'A$', 'X_1%', 'INT%', '3.5']);
  assert.equal(config.comments.lineComment, 'REM');
});

test('FOR, a block IF and ELSE indent the next line; NEXT, ENDIF and ELSE step back', () => {
  const { increaseIndentPattern, decreaseIndentPattern } = read(languages[0].configuration).indentationRules;
  const increase = new RegExp(increaseIndentPattern);
  const decrease = new RegExp(decreaseIndentPattern);
  const cases = [
    ['FOR I% = 1 TO 10', true, false],
    ['10 FOR I% = 1 TO 10', true, false],
    ['IF A > 1 THEN', true, false],
    ['IF A > 1 THEN PRINT A', false, false],
    ['IF A > XTHEN', false, false],
    ['ELSE', true, true],
    ['  NEXT I%', false, true],
    ['ENDIF', false, true],
    ['FORMAT = 1', false, false],
    ['NEXTA = 1', false, false],
  ];
  for (const [line, indents, dedents] of cases) {
    assert.equal(increase.test(line), indents, line);
    assert.equal(decrease.test(line), dedents, line);
  }
});

test('the package holds what the editor reads and nothing else', () => {
  const vsce = join(here, 'node_modules', '.bin', 'vsce');
  assert.ok(existsSync(vsce), 'run npm ci first');
  const listed = execFileSync(vsce, ['ls', '--no-dependencies'], { cwd: here, encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'] });
  const files = listed.split('\n').filter(Boolean).sort();
  const named = [...languages.map((l) => l.configuration), ...grammars.map((g) => g.path)].map((p) => p.replace(/^\.\//, ''));
  assert.deepEqual(files, ['README.md', 'package.json', ...named].sort());
});
