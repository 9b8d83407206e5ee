// One line beside the errors a beginner meets, saying what usually causes
// them; the interpreter's message itself stays as it is.
import { STATEMENTS, readLexeme } from './lexer.js';

const MISSING_EQUALS = 8;
const UNDEFINED_VARIABLE = 7;
const NO_NEXT = 66;
const MEMORY_LIMIT = 91;

// The words of a line of one kind ('name', 'statement'), as the
// interpreter reads them: strings and numbers are passed over.
function wordsOf(line, kind) {
  const found = [];
  for (let at = 0, lexeme; (lexeme = readLexeme(line, at)); at = lexeme.to)
    if (lexeme.kind === kind) found.push(line.slice(lexeme.from, lexeme.to));
  return found;
}

// error: {code}; line: the text of the line that failed; input: the input
// box at the start of the run; memoryLimit in bytes.  '' when there is no
// hint.
export function hintFor(error, { line = '', input = '', memoryLimit = 0 } = {}) {
  switch (error.code) {
    case MISSING_EQUALS: {
      const word = wordsOf(line, 'name').find((name) => name !== name.toUpperCase() && STATEMENTS.includes(name.toUpperCase()));
      return word ? `Statements are written in capitals: ${word.toUpperCase()}, not ${word}.` : '';
    }
    case UNDEFINED_VARIABLE:
      return wordsOf(line, 'statement').includes('INPUT') && input.trim()
        ? 'INPUT reads what is typed as the program would read it: put texts in quotes, like "Ada".'
        : '';
    case NO_NEXT:
      return 'Every FOR needs a NEXT with the same variable further down, such as NEXT I.';
    case MEMORY_LIMIT:
      return `A program in the playground may use ${Math.round(memoryLimit / (1 << 20))} MB of memory; this one needed more.`;
    default:
      return '';
  }
}
