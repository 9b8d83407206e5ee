// Loads the WebAssembly build of web/dist under Node.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

export const dist = fileURLToPath(new URL('../dist/', import.meta.url));

export async function loadYBasic() {
  const require = createRequire(import.meta.url);
  const createYBasic = require(`${dist}ybasic.js`);
  // Given the bytes, the module does not try to fetch its .wasm file, which
  // Node's fetch cannot do for a file path.
  return createYBasic({ wasmBinary: readFileSync(`${dist}ybasic.wasm`) });
}
