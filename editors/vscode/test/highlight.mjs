// The extension's grammar run by the same TextMate engine the editor uses,
// over whole texts: tokens with their offsets in the text, so that a test can
// lay them beside the interpreter's lexemes.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

import oniguruma from 'vscode-oniguruma';
import textmate from 'vscode-textmate';

const require = createRequire(import.meta.url);
const grammarPath = fileURLToPath(new URL('../syntaxes/ybasic.tmLanguage.json', import.meta.url));

export const SCOPE = 'source.ybasic';

export async function loadGrammar() {
  await oniguruma.loadWASM({ data: readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm')) });
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (scopeName) =>
      scopeName === SCOPE ? textmate.parseRawGrammar(readFileSync(grammarPath, 'utf8'), grammarPath) : null,
  });
  return registry.loadGrammar(SCOPE);
}

// The tokens of a text, line by line as the editor splits it: {from, to,
// text, scopes} with from and to offsets in the whole text.
export function tokenize(grammar, text) {
  const tokens = [];
  let state = textmate.INITIAL;
  const lineEnd = /\r\n|\r|\n/g;
  for (let start = 0; start <= text.length; ) {
    const end = lineEnd.exec(text);
    const stop = end ? end.index : text.length;
    const line = text.slice(start, stop);
    const result = grammar.tokenizeLine(line, state);
    for (const token of result.tokens) {
      // An empty line still yields one empty token.
      if (token.endIndex > token.startIndex) {
        tokens.push({
          from: start + token.startIndex,
          to: start + token.endIndex,
          text: line.slice(token.startIndex, token.endIndex),
          scopes: token.scopes,
        });
      }
    }
    state = result.ruleStack;
    if (!end) break;
    start = lineEnd.lastIndex;
  }
  return tokens;
}

// The innermost scope of each token that is not blank: [text, scope] pairs.
export function pairs(grammar, text) {
  return tokenize(grammar, text)
    .filter((token) => token.text.trim() !== '')
    .map((token) => [token.text, token.scopes[token.scopes.length - 1]]);
}
