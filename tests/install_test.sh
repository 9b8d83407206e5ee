#!/usr/bin/env bash
# Installs the library from the build tree into a temporary prefix, then
# builds a consumer with find_package and one with pkg-config.
set -euo pipefail
build=$1
source=$2
flags=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$source/tests/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$work/prefix" \
    -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$work/consumer" >/dev/null
"$work/consumer/consumer"
export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig:$work/prefix/lib64/pkgconfig:$(ls -d "$work"/prefix/lib/*/pkgconfig 2>/dev/null | tr '\n' ':')"
sed -i "s|^prefix=.*|prefix=$work/prefix|" "$(find "$work/prefix" -name ybasic.pc)"
g++ -std=c++17 $flags "$source/tests/consumer/main.cpp" $(pkg-config --cflags --libs ybasic) -o "$work/pcconsumer"
"$work/pcconsumer"
echo "installed package works"
