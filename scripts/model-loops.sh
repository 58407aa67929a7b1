#!/bin/bash
# The vector kernels' loops, modelled by llvm-mca for the processor families the program meets:
# the AVX build's three-, two- and one-group loops, for Float8 and Double4, taken from the built
# object of render/avx/Kernels256.cpp, and the SSE build's two- and one-group loops, for Float4
# and Double2, from that of render/Kernels128.cpp. Prints each loop's
# modelled cycles per group step for znver2, znver3, znver4, alderlake and sapphirerapids (a
# three-group loop's iteration makes three group steps, a two-group loop's two).
#
#   scripts/model-loops.sh [--against REV] [--iterations N] [BUILD_DIR]
#       BUILD_DIR: this tree's x64 build (default build/x64), built first. --against REV builds
#       REV's kernels too, in BUILD_DIR/against-REV (the tree bench.sh --against uses), and
#       prints both side by side with the ratio (REV's cycles over this tree's).
#
# A model, not a measurement: llvm-mca runs each loop as a straight line (its exits not taken),
# from the compiler's scheduling model of each processor, every load taken as independent of the
# stores before it: a loop that carries a value through memory (marked *) is modelled without
# that chain, a lower bound. The modelled assembly is left in BUILD_DIR/model-loops. Installs Debian's llvm-16 (as root) when llvm-mca-16 is missing.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
AGAINST=
ITERATIONS=1000
BUILD=
while [ $# -gt 0 ]; do
    case $1 in
        --against) AGAINST=$2; shift 2 ;;
        --iterations) ITERATIONS=$2; shift 2 ;;
        -*) echo "usage: model-loops.sh [--against REV] [--iterations N] [BUILD_DIR]" >&2; exit 2 ;;
        *) BUILD=$1; shift ;;
    esac
done
BUILD=${BUILD:-$ROOT/build/x64}

if ! command -v llvm-mca-16 > /dev/null; then
    if [ "$(id -u)" != 0 ]; then
        echo "model-loops: llvm-mca-16 missing; install Debian's llvm-16 package" >&2
        exit 1
    fi
    echo "model-loops: installing llvm-16 for llvm-mca-16" >&2
    apt-get update > /dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y llvm-16 > /dev/null
fi

# kernels_object DIR VARIANT SOURCE: the object of the kernels' SOURCE (Kernels256 or Kernels128)
# in the build tree DIR (not in a tree of another commit inside it).
kernels_object() {
    local found
    found=$(find "$1" -path "$1/against-*" -prune -o -path "*/zorb_render_$2.dir/*" \
        -name "$3.cpp.o*" -print)
    if [ -z "$found" ] || [ "$(echo "$found" | wc -l)" != 1 ]; then
        echo "model-loops: no single object of $3.cpp in $1: ${found:-none}" >&2
        return 1
    fi
    echo "$found"
}

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    "$ROOT/scripts/build.sh" x64 "$BUILD" > /dev/null
fi
if ! cmake --build "$BUILD" -j "$(nproc)" --target zorb_render_Avx zorb_render_Sse > "$BUILD/model-loops.log" 2>&1; then
    tail -n 30 "$BUILD/model-loops.log" >&2
    echo "model-loops: the kernels do not build (whole log: $BUILD/model-loops.log)" >&2
    exit 1
fi
if [ -n "$AGAINST" ]; then
    # shellcheck source=against-tree.sh
    . "$ROOT/scripts/against-tree.sh"
    zorb_against_tree "$ROOT" "$BUILD" "$AGAINST"
    zorb_against_build zorb_render_Avx zorb_render_Sse
fi

ASM=$BUILD/model-loops
rm -rf "$ASM"
for build in "Avx Kernels256" "Sse Kernels128"; do
    read -r variant source <<< "$build"
    echo "== the $variant build's loops ($source.cpp)"
    THEIRS=()
    if [ -n "$AGAINST" ]; then
        THEIRS=("$(kernels_object "$ZORB_AGAINST_DIR/build" "$variant" "$source")" "$ZORB_AGAINST_REV")
    fi
    python3 "$ROOT/scripts/model-loops.py" --iterations "$ITERATIONS" --asm-dir "$ASM/$variant" \
        "$(kernels_object "$BUILD" "$variant" "$source")" "${THEIRS[@]}"
done
