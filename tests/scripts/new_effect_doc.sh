#!/usr/bin/env bash
# docs/new-effect.md quotes its example as it is: every line of every ```cpp and ```glsl block
# occurs, as written, in tests/plugins/Afterglow.cpp or tests/plugins/kAfterglowMain.glsl.
# Arguments: plugin path (unused), build dir (unused), source dir.
set -uo pipefail
src=${3:-$(cd "$(dirname "$0")/../.." && pwd)}
doc=$src/docs/new-effect.md
example=("$src/tests/plugins/Afterglow.cpp" "$src/tests/plugins/kAfterglowMain.glsl")
for f in "$doc" "${example[@]}"; do
    [ -f "$f" ] || { echo "no $f" >&2; exit 1; }
done

failures=0
quoted=0
inblock=0
while IFS= read -r line; do
    case "$line" in
    '```cpp' | '```glsl') inblock=1; continue ;;
    '```') inblock=0; continue ;;
    esac
    [ $inblock -eq 1 ] || continue
    [ -z "$line" ] && continue
    quoted=$((quoted + 1))
    if ! grep -Fxqh -- "$line" "${example[@]}"; then
        echo "FAIL: docs/new-effect.md quotes a line the example does not hold: $line"
        failures=$((failures + 1))
    fi
done < "$doc"

[ $quoted -gt 0 ] || { echo "FAIL: docs/new-effect.md quotes no code"; exit 1; }
if [ $failures -ne 0 ]; then
    echo "$failures quoted line(s) differ from the example" >&2
    exit 1
fi
echo "docs/new-effect.md: $quoted quoted lines match the example"
