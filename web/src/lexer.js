// The lexemes of a BASIC text by the interpreter's own rules, for the
// highlighter: which characters form a number, a name or a string, where a
// line ends, and which lexemes the interpreter refuses with which code.
// The Node test holds it to the interpreter's lexer on every example and
// program test.

// The statement table of the interpreter, in its order.
export const STATEMENTS = [
  'PRINT', 'INPUT', 'IF', 'FOR', 'NEXT', 'GOTO', 'GOSUB', 'RETURN', 'LET', 'DIM', 'STOP', 'END', 'REM', 'OPEN',
  'CLOSE', 'KILL', 'READ', 'DATA', 'RESTORE', 'RANDOMIZE', 'ELSE', 'ENDIF',
];

// The built-in functions, in the order the interpreter registers them.
export const FUNCTIONS = [
  'RND', 'ABS', 'SIN', 'COS', 'ATN', 'SQR', 'EXP', 'LOG', 'LOG10', 'INT%', 'SGN%', 'LEN%', 'DAT$', 'CLK$', 'D2STR$',
  'STR2FLOAT', 'STR2INT%', 'D2HEXSTR$',
];

// Words that statements look for by their text; to the lexer they are names.
export const WORDS = ['THEN', 'TO', 'STEP', 'OUTPUT', 'AS', 'FILE'];

const statements = new Set(STATEMENTS);
const functions = new Set(FUNCTIONS);
const words = new Set(WORDS);

// The lexeme buffer holds 4096 characters with the terminator.
const LONGEST_WORD = 4095;
const LONGEST_STRING = 4093;

const ERROR_LONG = 6;
const ERROR_TWO_POINTS = 54;
const ERROR_HEX = 55;
const ERROR_POINT_IN_HEX = 56;
const ERROR_OPEN_STRING = 57;

const isBlank = (c) => c === ' ' || c === '\t' || c === '\f';
const isDigit = (c) => c >= '0' && c <= '9';
const isLetter = (c) => (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
const isHexLetter = (c) => (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
const isNameChar = (c) => isLetter(c) || isDigit(c) || c === '_' || c === '$' || c === '%';
const SINGLE = '+-*/^=();,<>#@';

// The position behind the blanks that start text at `at`.
export function skipBlanks(text, at) {
  while (at < text.length && isBlank(text[at])) at += 1;
  return at;
}

// The end of a string literal whose opening quote stands at `from`: behind
// its closing quote, or -1 when the text ends first.
export function stringEnd(text, from) {
  const close = text.indexOf(text[from], from + 1);
  return close < 0 ? -1 : close + 1;
}

// The kind of a name: 'statement', 'function', 'word' or 'name'.
export function nameKind(name) {
  if (statements.has(name)) return 'statement';
  if (functions.has(name)) return 'function';
  return words.has(name) ? 'word' : 'name';
}

// A number from `from` on: its kind and end, or the error that ends it.
function readNumber(text, from) {
  let point = text[from] === '.';
  let hex = false;
  let at = from + 1;
  for (; at < text.length; at += 1) {
    const c = text[at];
    if (c === '.') {
      if (point) return { error: ERROR_TWO_POINTS, to: at + 1 };
      if (hex) return { error: ERROR_POINT_IN_HEX, to: at + 1 };
      point = true;
    } else if (c === 'x' || c === 'X') {
      if (hex || at !== from + 1 || text[from] !== '0') return { error: ERROR_HEX, to: at + 1 };
      hex = true;
    } else if (!isDigit(c) && !(hex && isHexLetter(c))) {
      break;
    }
    if (at - from + 1 > LONGEST_WORD) return { error: ERROR_LONG, to: at + 1 };
  }
  return { kind: point ? 'float' : hex ? 'hex' : 'decimal', to: at };
}

// The line end at `from`: CR LF and LF CR are one, CR CR and LF LF two.
function lineEnd(text, from) {
  const partner = text[from] === '\n' ? '\r' : '\n';
  return text[from + 1] === partner ? from + 2 : from + 1;
}

// The lexeme that starts at or behind the blanks at `at`, or null at the end
// of the text: {kind, from, to}, with error (the interpreter's code) for a
// lexeme it refuses and open for a string the text ends inside.  Kinds:
// eol, string, decimal, hex, float, statement, function, word, name, punct
// and other.
export function readLexeme(text, at) {
  const from = skipBlanks(text, at);
  if (from >= text.length) return null;
  const c = text[from];
  if (c === '\n' || c === '\r') return { kind: 'eol', from, to: lineEnd(text, from) };
  if (SINGLE.includes(c)) return { kind: 'punct', from, to: from + 1 };
  if (c === '"' || c === "'") {
    const end = stringEnd(text, from);
    const to = end < 0 ? text.length : end;
    const lexeme = { kind: 'string', from, to };
    if (end < 0) lexeme.open = true;
    // The buffer fills before the text ends.
    if (to - from - (end < 0 ? 1 : 2) > LONGEST_STRING) lexeme.error = ERROR_LONG;
    else if (end < 0) lexeme.error = ERROR_OPEN_STRING;
    return lexeme;
  }
  if (isDigit(c) || c === '.') {
    const number = readNumber(text, from);
    return { kind: number.kind ?? 'decimal', from, to: number.to, ...(number.error && { error: number.error }) };
  }
  if (isLetter(c)) {
    let to = from + 1;
    while (to < text.length && isNameChar(text[to])) to += 1;
    const lexeme = { kind: nameKind(text.slice(from, to)), from, to };
    if (to - from > LONGEST_WORD) lexeme.error = ERROR_LONG;
    return lexeme;
  }
  return { kind: 'other', from, to: from + 1 };
}

// Every lexeme of a text up to the first the interpreter refuses:
// {list, error: {code, at} or null}, at being where that lexeme begins.
export function lexemes(text) {
  const list = [];
  for (let at = 0, lexeme; (lexeme = readLexeme(text, at)); at = lexeme.to) {
    if (lexeme.error) return { list, error: { code: lexeme.error, at: lexeme.from } };
    list.push(lexeme);
  }
  return { list, error: null };
}
