// Highlighting of the BASIC dialect: statements and the words they use,
// built-in functions, strings in either quote, numbers, labels at the start
// of a line, REM comments and the "@" breakpoint.
import { StreamLanguage } from '@codemirror/language';

const STATEMENTS = new Set([
  'PRINT', 'INPUT', 'IF', 'FOR', 'NEXT', 'GOTO', 'GOSUB', 'RETURN', 'LET', 'DIM', 'STOP', 'END',
  'OPEN', 'CLOSE', 'KILL', 'READ', 'DATA', 'RESTORE', 'RANDOMIZE', 'ELSE', 'ENDIF',
  'THEN', 'TO', 'STEP', 'OUTPUT', 'AS', 'FILE',
]);

const FUNCTIONS = new Set([
  'RND', 'ABS', 'SIN', 'COS', 'ATN', 'SQR', 'EXP', 'LOG', 'LOG10', 'INT%', 'SGN%', 'LEN%',
  'DAT$', 'CLK$', 'D2STR$', 'STR2FLOAT', 'STR2INT%', 'D2HEXSTR$',
]);

const NUMBER = /^(?:0[xX][0-9a-fA-F]+|\d+\.?\d*(?:[eE][+-]?\d+)?|\.\d+(?:[eE][+-]?\d+)?)/;
const NAME = /^[A-Za-z_][A-Za-z0-9_]*[$%]?/;

// A string literal; a doubled quote stands for one quote character.
function readString(stream, quote) {
  while (!stream.eol()) {
    if (stream.next() === quote) {
      if (stream.peek() !== quote) return;
      stream.next();
    }
  }
}

function readName(stream, state) {
  const word = stream.current();
  if (word === 'REM') {
    state.comment = true;
    return 'comment';
  }
  if (STATEMENTS.has(word)) return 'keyword';
  if (FUNCTIONS.has(word)) return 'builtin';
  return 'variableName';
}

export const basicLanguage = StreamLanguage.define({
  name: 'basic',
  startState: () => ({ comment: false, lineStart: true }),
  token(stream, state) {
    if (stream.sol()) {
      state.comment = false;
      state.lineStart = true;
    }
    if (state.comment) {
      stream.skipToEnd();
      return 'comment';
    }
    if (stream.eatSpace()) return null;
    const first = state.lineStart;
    state.lineStart = false;
    if (first && stream.match(/^\d+/)) return 'labelName';
    const ch = stream.peek();
    if (ch === '"' || ch === "'") {
      stream.next();
      readString(stream, ch);
      return 'string';
    }
    if (stream.match(NUMBER)) return 'number';
    if (stream.match(NAME)) return readName(stream, state);
    stream.next();
    if (ch === '@') return 'meta';
    return '+-*/^=<>'.includes(ch) ? 'operator' : 'punctuation';
  },
  languageData: { commentTokens: { line: 'REM' } },
});
