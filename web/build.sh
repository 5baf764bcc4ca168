#!/usr/bin/env bash
# Builds the page into one folder of static files.
#   web/build.sh NATIVE_BUILD WEB_BUILD OUT_DIR
# NATIVE_BUILD is a native build folder (make build): its data/ holds the
# files shipped beside the programs, and its record reference tools write
# the records' reference JSON (fields and rules) that the page shows.  WEB_BUILD is where the
# library is built with emscripten, from the same sources as the native
# one, into the page's module.  OUT_DIR receives the page.
set -euo pipefail
native=${1:?native build folder}
webbuild=${2:?web build folder}
out=${3:?output folder}
src=$(cd "$(dirname "$0")/.." && pwd)

command -v emcmake >/dev/null || { echo "emcmake not found: apt-get install -y emscripten" >&2; exit 1; }
# Debian's emscripten looks for its node modules (acorn) there, also when
# the node on PATH is not Debian's.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# (No BUILD_TESTING: the WebAssembly configuration stops before the tests,
# and CMake warns of a variable given and not used.)
emcmake cmake -S "$src" -B "$webbuild" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DVARN_BENCH=OFF >/dev/null
cmake --build "$webbuild"

rm -rf "$out"
mkdir -p "$out/data" "$out/samples"
cp "$src"/web/index.html "$src"/web/style.css "$src"/web/*.js "$src"/web/favicon.svg "$src"/web/manifest.webmanifest "$out/"
cp "$webbuild/varn.js" "$webbuild/varn.wasm" "$out/"
for record in 71040 71030; do
  cp "$native/data/$record.bin" "$native/data/${record}va.csv" "$native/data/${record}rl.csv" "$out/data/"
  tool="$native/tools/record_reference_$record"
  [ -x "$tool" ] || { echo "$tool not built (make build builds it)" >&2; exit 1; }
  "$tool" --json "$src/data/" > "$out/data/$record.json"
done
cp "$native/data/subjcode.csv" "$native/data/postcode.csv" "$out/data/"
cp "$native"/data/samples/*.csv "$native"/data/samples/*.txt "$out/samples/"
# The build's id (a hash of its files) in the page and in its service
# worker, with the list of the files the service worker keeps.
build=$(cd "$out" && find . -type f ! -name sw.js -print0 | sort -z | xargs -0 sha256sum | sha256sum | cut -c1-16)
files=$(cd "$out" && find . -type f ! -name sw.js | sort | sed 's|^\./||' | awk 'BEGIN { printf "\"./\"" } { printf ", \"%s\"", $0 }')
sed -i "s|BUILD_ID|$build|" "$out/index.html" "$out/sw.js"
sed -i "s|/\* FILE_LIST \*/|$files|" "$out/sw.js"
echo "page built in $out (build $build)"
