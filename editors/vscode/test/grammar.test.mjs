// The grammar against a table of lines, and lexeme by lexeme against the
// interpreter's lexer (the playground's copy) on every example and program
// test.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { FUNCTIONS, STATEMENTS, WORDS, lexemes } from '../../../web/src/lexer.js';
import { SCOPE, loadGrammar, pairs, tokenize } from './highlight.mjs';

const root = fileURLToPath(new URL('../../../', import.meta.url));
let grammar;
before(async () => {
  grammar = await loadGrammar();
});

const LABEL = 'entity.name.label.ybasic';
const CONTROL = 'keyword.control.ybasic';
const STATEMENT = 'keyword.other.ybasic';
const BUILTIN = 'support.function.builtin.ybasic';
const FLOAT_NAME = 'variable.other.float.ybasic';
const INT_NAME = 'variable.other.integer.ybasic';
const STRING_NAME = 'variable.other.string.ybasic';
const DECIMAL = 'constant.numeric.integer.decimal.ybasic';
const HEX = 'constant.numeric.integer.hexadecimal.ybasic';
const FLOAT = 'constant.numeric.float.ybasic';
const INVALID = 'invalid.illegal.numeric.ybasic';
const REMARK = 'comment.line.rem.ybasic';
const RELATION = 'keyword.operator.comparison.ybasic';
const ARITHMETIC = 'keyword.operator.arithmetic.ybasic';
const OPEN = 'punctuation.definition.string.begin.ybasic';
const CLOSE = 'punctuation.definition.string.end.ybasic';
const DOUBLE = 'string.quoted.double.ybasic';
const SINGLE = 'string.quoted.single.ybasic';

const lines = [
  ['a label opens a line, blanks before it allowed',
    '  10 PRINT X%', [['10', LABEL], ['PRINT', STATEMENT], ['X%', INT_NAME]]],
  ['a number that opens a line but is no decimal is no label',
    '10.5\n0x10', [['10.5', FLOAT], ['0x10', HEX]]],
  ['a label runs into its statement',
    '10REM text', [['10', LABEL], ['REM', REMARK], [' text', REMARK]]],
  ['statements are words of capitals standing alone',
    'XPRINT PRINT$ PRINT1 print PRINT', [['XPRINT', FLOAT_NAME], ['PRINT$', STRING_NAME], ['PRINT1', FLOAT_NAME],
      ['print', FLOAT_NAME], ['PRINT', STATEMENT]]],
  ['names take letters, digits, _, $ and %; the last tells the type',
    'LET a_1$ = B%C + D$E%', [['LET', STATEMENT], ['a_1$', STRING_NAME], ['=', RELATION], ['B%C', FLOAT_NAME],
      ['+', ARITHMETIC], ['D$E%', INT_NAME]]],
  ['built-ins keep their type character; LOG10 is not LOG',
    'X = LOG10(2) + INT%(3.5) + LOG(1) + LEN%(D2HEXSTR$(255))',
    [['X', FLOAT_NAME], ['=', RELATION], ['LOG10', BUILTIN], ['(', 'punctuation.section.parens.begin.ybasic'],
      ['2', DECIMAL], [')', 'punctuation.section.parens.end.ybasic'], ['+', ARITHMETIC], ['INT%', BUILTIN],
      ['(', 'punctuation.section.parens.begin.ybasic'], ['3.5', FLOAT], [')', 'punctuation.section.parens.end.ybasic'],
      ['+', ARITHMETIC], ['LOG', BUILTIN], ['(', 'punctuation.section.parens.begin.ybasic'], ['1', DECIMAL],
      [')', 'punctuation.section.parens.end.ybasic'], ['+', ARITHMETIC], ['LEN%', BUILTIN],
      ['(', 'punctuation.section.parens.begin.ybasic'], ['D2HEXSTR$', BUILTIN],
      ['(', 'punctuation.section.parens.begin.ybasic'], ['255', DECIMAL], [')', 'punctuation.section.parens.end.ybasic'],
      [')', 'punctuation.section.parens.end.ybasic']]],
  ['a built-in name with more behind it is a name',
    'INT%X LOGX', [['INT%X', FLOAT_NAME], ['LOGX', FLOAT_NAME]]],
  ['numbers: decimal, hexadecimal, float, a lone point',
    'PRINT 12, 0xfF, 1.5, .5, 7., .', [['PRINT', STATEMENT], ['12', DECIMAL], [',', 'punctuation.separator.comma.ybasic'],
      ['0xfF', HEX], [',', 'punctuation.separator.comma.ybasic'], ['1.5', FLOAT],
      [',', 'punctuation.separator.comma.ybasic'], ['.5', FLOAT], [',', 'punctuation.separator.comma.ybasic'],
      ['7.', FLOAT], [',', 'punctuation.separator.comma.ybasic'], ['.', FLOAT]]],
  ['numbers the interpreter refuses',
    'X = 1.2.3 + 0x1.5 + 12x + 1.5X + 00x1', [['X', FLOAT_NAME], ['=', RELATION], ['1.2.', INVALID], ['3', DECIMAL],
      ['+', ARITHMETIC], ['0x1.', INVALID], ['5', DECIMAL], ['+', ARITHMETIC], ['12x', INVALID], ['+', ARITHMETIC],
      ['1.5X', INVALID], ['+', ARITHMETIC], ['00x', INVALID], ['1', DECIMAL]]],
  ['a number and a name side by side, as the lexer splits them',
    'A = 1E5', [['A', FLOAT_NAME], ['=', RELATION], ['1', DECIMAL], ['E5', FLOAT_NAME]]],
  ['strings in either quote, the other quote inside, no escapes',
    'A$ = "it\'s" + \'say "hi"\' + "x""y"',
    [['A$', STRING_NAME], ['=', RELATION], ['"', OPEN], ["it's", DOUBLE], ['"', CLOSE], ['+', ARITHMETIC],
      ["'", OPEN], ['say "hi"', SINGLE], ["'", CLOSE], ['+', ARITHMETIC],
      ['"', OPEN], ['x', DOUBLE], ['"', CLOSE], ['"', OPEN], ['y', DOUBLE], ['"', CLOSE]]],
  ['a string runs on over the line end to its quote',
    'PRINT "one\ntwo" 3', [['PRINT', STATEMENT], ['"', OPEN], ['one', DOUBLE], ['two', DOUBLE], ['"', CLOSE],
      ['3', DECIMAL]]],
  ['REM to the line end, keywords and numbers inside included',
    'REM PRINT 1\nREMARK = 2', [['REM', REMARK], [' PRINT 1', REMARK], ['REMARK', FLOAT_NAME], ['=', RELATION],
      ['2', DECIMAL]]],
  ['a quote left open in a remark carries it into the next line',
    "REM it's\nstill' PRINT 1\nPRINT 2", [['REM', REMARK], [' it', REMARK], ["'", REMARK], ['s', REMARK],
      ['still', REMARK], ["'", REMARK], [' PRINT 1', REMARK], ['PRINT', STATEMENT], ['2', DECIMAL]]],
  ['control words and the words statements look for',
    'FOR I% = 1 TO 9 STEP 2', [['FOR', CONTROL], ['I%', INT_NAME], ['=', RELATION], ['1', DECIMAL], ['TO', CONTROL],
      ['9', DECIMAL], ['STEP', CONTROL], ['2', DECIMAL]]],
  ['files: OPEN ... AS FILE # n',
    'OPEN "f" FOR OUTPUT AS FILE #1', [['OPEN', STATEMENT], ['"', OPEN], ['f', DOUBLE], ['"', CLOSE], ['FOR', CONTROL],
      ['OUTPUT', STATEMENT], ['AS', STATEMENT], ['FILE', STATEMENT], ['#', 'punctuation.definition.file-number.ybasic'],
      ['1', DECIMAL]]],
  ['the breakpoint mark, relations one character each',
    '@ IF A <> B THEN GOSUB 100', [['@', 'keyword.other.breakpoint.ybasic'], ['IF', CONTROL], ['A', FLOAT_NAME],
      ['<', RELATION], ['>', RELATION], ['B', FLOAT_NAME], ['THEN', CONTROL], ['GOSUB', CONTROL], ['100', DECIMAL]]],
];

test('lines of the dialect', () => {
  for (const [what, text, expected] of lines) assert.deepEqual(pairs(grammar, text), expected, what);
});

test('every statement, built-in and word of the lexer, alone and inside a longer name', () => {
  for (const [words, scopes] of [[STATEMENTS, [CONTROL, STATEMENT]], [FUNCTIONS, [BUILTIN]], [WORDS, [CONTROL, STATEMENT]]]) {
    for (const word of words) {
      if (word === 'REM') continue;
      const [[text, scope]] = pairs(grammar, word);
      assert.equal(text, word);
      assert.ok(scopes.includes(scope), `${word}: ${scope}`);
      for (const longer of [`${word}_`, `${word}1`, `X${word}`]) {
        assert.deepEqual(pairs(grammar, longer), [[longer, nameScope(longer)]]);
      }
    }
  }
});

// The scope a lexeme must carry, as the playground highlights it.
const PUNCTUATION = {
  '@': ['keyword.other.breakpoint.ybasic'],
  '=': [RELATION], '<': [RELATION], '>': [RELATION],
  '+': [ARITHMETIC], '-': [ARITHMETIC], '*': [ARITHMETIC], '/': [ARITHMETIC], '^': [ARITHMETIC],
  '(': ['punctuation.section.parens.begin.ybasic'], ')': ['punctuation.section.parens.end.ybasic'],
  ',': ['punctuation.separator.comma.ybasic'], ';': ['punctuation.separator.semicolon.ybasic'],
  '#': ['punctuation.definition.file-number.ybasic'],
};

function nameScope(name) {
  if (name.endsWith('%')) return INT_NAME;
  return name.endsWith('$') ? STRING_NAME : FLOAT_NAME;
}

function scopesFor(lexeme, text, label) {
  const word = text.slice(lexeme.from, lexeme.to);
  switch (lexeme.kind) {
    case 'string': return [word[0] === '"' ? DOUBLE : SINGLE];
    case 'decimal': return [label ? LABEL : DECIMAL];
    case 'hex': return [HEX];
    case 'float': return [FLOAT];
    case 'statement': case 'word': return [CONTROL, STATEMENT];
    case 'function': return [BUILTIN];
    case 'name': return [nameScope(word)];
    case 'punct': return PUNCTUATION[word];
    default: return [SCOPE];
  }
}

// Every lexeme up to the first the interpreter refuses, with the scopes it
// may carry: REM up to the line end that ends it is a remark, and a decimal
// with only blanks before it on its line a label.
function expectations(text) {
  const list = [];
  let remark = false;
  let lineStart = 0;
  for (const lexeme of lexemes(text).list) {
    if (lexeme.kind === 'eol') {
      remark = false;
      lineStart = lexeme.to;
      continue;
    }
    if (lexeme.kind === 'statement' && text.slice(lexeme.from, lexeme.to) === 'REM') remark = true;
    const label = text.slice(lineStart, lexeme.from).trim() === '';
    list.push({ ...lexeme, remark, scopes: remark ? [REMARK] : scopesFor(lexeme, text, label) });
  }
  return list;
}

function programs() {
  const files = [];
  for (const folder of ['examples', 'tests/programs', 'tests/hostile']) {
    const dir = join(root, folder);
    files.push(...readdirSync(dir).filter((f) => f.endsWith('.bas')).map((f) => join(dir, f)));
  }
  return files;
}

test('every example and program test is highlighted lexeme by lexeme as the interpreter reads it', () => {
  const files = programs();
  assert.ok(files.length > 100, `only ${files.length} programs found`);
  for (const file of files) {
    const text = readFileSync(file, 'latin1');
    const tokens = tokenize(grammar, text);
    const at = new Map(tokens.map((token) => [token.from, token]));
    // The token that covers each character of the text.
    const cover = [];
    for (const token of tokens) for (let i = token.from; i < token.to; i += 1) cover[i] = token;
    for (const lexeme of expectations(text)) {
      const where = `${file} at ${lexeme.from}: ${JSON.stringify(text.slice(lexeme.from, lexeme.to))}`;
      for (let i = lexeme.from; i < lexeme.to; i += 1) {
        if (text[i] === '\n' || text[i] === '\r') continue;
        const innermost = cover[i].scopes.at(-1);
        const scopes = cover[i].scopes;
        const ok = lexeme.scopes.includes(innermost) ||
          (lexeme.kind === 'string' && scopes.includes(lexeme.scopes[0])) ||
          (lexeme.remark && scopes.includes(REMARK));
        assert.ok(ok, `${where}: ${scopes.join(' ')}`);
      }
      if (lexeme.remark) continue;
      // The lexeme is a token of its own: one starts with it and one behind it.
      assert.ok(at.has(lexeme.from), `${where}: no token starts there`);
      const next = text[lexeme.to];
      if (lexeme.to < text.length && next !== '\n' && next !== '\r') assert.ok(at.has(lexeme.to), `${where}: runs on`);
    }
  }
});
