// Bundles the page into the given folder: main.js and worker.js by esbuild,
// the static files copied, and the sample programs of examples/ built in as
// the module "samples".
import { copyFileSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';

const web = fileURLToPath(new URL('.', import.meta.url));
const examples = join(web, '..', 'examples');
const dist = process.argv[2] ?? join(web, 'dist');

// The first program a visitor sees comes first; the others by name.
function readSamples() {
  const names = readdirSync(examples).filter((f) => f.endsWith('.bas')).sort();
  names.sort((a, b) => (b === 'hello.bas') - (a === 'hello.bas'));
  return names.map((name) => ({ name, text: readFileSync(join(examples, name), 'utf8') }));
}

const samples = {
  name: 'samples',
  setup(build) {
    build.onResolve({ filter: /^samples$/ }, () => ({ path: 'samples', namespace: 'samples' }));
    build.onLoad({ filter: /.*/, namespace: 'samples' }, () => ({
      contents: JSON.stringify(readSamples()),
      loader: 'json',
    }));
  },
};

await esbuild.build({
  entryPoints: { main: join(web, 'src/main.js'), worker: join(web, 'src/worker.js') },
  outdir: dist,
  bundle: true,
  format: 'iife',
  target: 'es2020',
  minify: true,
  sourcemap: true,
  plugins: [samples],
  logLevel: 'warning',
});
for (const file of ['index.html', 'style.css']) copyFileSync(join(web, file), join(dist, file));
