// Highlighting of the BASIC dialect, lexeme by lexeme as the interpreter
// reads the text (lexer.js): statements and the words they use, built-in
// functions, strings in either quote (over several lines too), numbers,
// labels at the start of a line, REM remarks, the "@" breakpoint, and what
// the interpreter would refuse.
import { StreamLanguage } from '@codemirror/language';

import { readLexeme, skipBlanks, stringEnd } from './lexer.js';

const STYLES = {
  statement: 'keyword',
  word: 'keyword',
  function: 'builtin',
  name: 'variableName',
  string: 'string',
  decimal: 'number',
  hex: 'number',
  float: 'number',
  other: 'punctuation',
};

function punctuation(ch) {
  if (ch === '@') return 'meta';
  return '+-*/^=<>'.includes(ch) ? 'operator' : 'punctuation';
}

// The rest of a string that an earlier line opened: to its closing quote,
// or the whole line.
function continueString(stream, state) {
  const close = stream.string.indexOf(state.quote, stream.pos);
  if (close < 0) {
    stream.skipToEnd();
  } else {
    stream.pos = close + 1;
    state.quote = null;
  }
  return state.comment ? 'comment' : 'string';
}

export const basicLanguage = StreamLanguage.define({
  name: 'basic',
  // quote: the quote of a string that runs on into the next line; comment:
  // inside a REM, up to the line end that ends it.
  startState: () => ({ comment: false, lineStart: true, quote: null }),
  copyState: (state) => ({ ...state }),
  token(stream, state) {
    if (stream.sol()) {
      state.lineStart = true;
      if (!state.quote) state.comment = false;
    }
    if (state.quote) return continueString(stream, state);
    const from = skipBlanks(stream.string, stream.pos);
    if (from > stream.pos) {
      stream.pos = from;
      return null;
    }
    const lexeme = readLexeme(stream.string, stream.pos);
    if (!lexeme) {
      stream.skipToEnd();
      return null;
    }
    const first = state.lineStart;
    state.lineStart = false;
    if (lexeme.kind === 'string' && stringEnd(stream.string, lexeme.from) < 0) {
      // Open to the end of this line: the string goes on in the next one.
      state.quote = stream.string[lexeme.from];
      stream.skipToEnd();
      return state.comment ? 'comment' : 'string';
    }
    stream.pos = lexeme.to;
    if (state.comment) return 'comment';
    if (lexeme.error) return 'invalid';
    if (lexeme.kind === 'statement' && stream.current() === 'REM') {
      state.comment = true;
      return 'comment';
    }
    if (first && lexeme.kind === 'decimal') return 'labelName';
    if (lexeme.kind === 'punct') return punctuation(stream.current());
    return STYLES[lexeme.kind] ?? null;
  },
  languageData: { commentTokens: { line: 'REM' } },
});
