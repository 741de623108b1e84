#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds the examples
# against the installed files: the C++ one through find_package(anymaxsat),
# the C one through pkg-config, then runs both.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$source/examples/cpp" -B "$work/cpp" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/cpp" >/dev/null
LD_LIBRARY_PATH="$work/prefix/lib" "$work/cpp/solve" | grep -q "^status optimum"
export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig"
cc -o "$work/incremental" "$source/examples/c/incremental.c" $(pkg-config --cflags --libs anymaxsat)
LD_LIBRARY_PATH="$work/prefix/lib" "$work/incremental" | grep -q "^solve: 30"
cc -o "$work/incremental-static" "$source/examples/c/incremental.c" $(pkg-config --cflags anymaxsat) \
   "$work/prefix/lib/libanymaxsat.a" $(pkg-config --libs-only-l --static anymaxsat | sed 's/-lanymaxsat//')
"$work/incremental-static" | grep -q "^solve: 30"
echo "install ok"
