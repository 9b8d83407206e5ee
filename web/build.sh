#!/usr/bin/env bash
# Builds the playground into web/dist: the library and its JavaScript binding
# compiled to WebAssembly with Debian's emscripten, then the page bundled
# with esbuild.  "build.sh serve" then serves it on http://127.0.0.1:8015/.
set -euo pipefail
web="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$web")"
work="$web/build"
dist="$web/dist"

# Debian's emscripten runs JavaScript helpers that need packages from
# /usr/share/nodejs, where a node not from Debian does not look by itself.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

# The library from the same sources and CMake files as the native build, with
# exceptions on so that every error reaches the binding.
emcmake cmake -S "$root" -B "$work/lib" -DCMAKE_BUILD_TYPE=Release -DYBASIC_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="-fexceptions" >/dev/null
cmake --build "$work/lib" --target ybasic -j2

# The binding: class YBasic in a module that loads in a page, a worker or
# Node (createYBasic(), a promise of the module).
mkdir -p "$dist"
em++ -std=c++17 -O2 -fexceptions -Wall -Wextra \
    -I "$root/lib/interpreter" \
    "$web/binding/session.cpp" "$web/binding/outputbuf.cpp" "$web/binding/lexemes.cpp" \
    "$web/binding/bindings.cpp" "$work/lib/lib/libybasic.a" \
    --bind -sMODULARIZE=1 -sEXPORT_NAME=createYBasic -sALLOW_MEMORY_GROWTH=1 \
    -sENVIRONMENT=web,worker,node \
    -o "$dist/ybasic.js"

[ -d "$web/node_modules" ] || (cd "$web" && npm ci --no-audit --no-fund)
node "$web/bundle.mjs" "$dist"

if [ "${1:-}" = serve ]; then
    exec node "$web/serve.mjs" "$dist" 8015
fi
