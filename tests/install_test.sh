#!/usr/bin/env bash
# Installs the library from the build tree into a temporary prefix, builds a
# consumer with find_package, then moves the installed tree elsewhere and
# builds one with pkg-config: the package file must find its own prefix.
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
mv "$work/prefix" "$work/moved"
pcdir=$(dirname "$(find "$work/moved" -name ybasic.pc)")
export PKG_CONFIG_PATH="$pcdir"
g++ -std=c++17 $flags "$source/tests/consumer/main.cpp" $(pkg-config --cflags --libs ybasic) -o "$work/pcconsumer"
"$work/pcconsumer"
# The C++ face needs no folder but include: it includes no internal header.
printf '#include <ybasic/ybasic.hpp>\nint main() { ybasic::Interpreter b; b.load("X = 1\\n");\n  return b.run() == ybasic::Stop::EndOfProgram ? 0 : 1; }\n' > "$work/alone.cpp"
g++ -std=c++17 $flags -I"$work/moved/include" "$work/alone.cpp" -L"$(pkg-config --variable=libdir ybasic)" -lybasic \
    -o "$work/alone"
"$work/alone"
echo "installed package works"
