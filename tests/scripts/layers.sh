#!/usr/bin/env bash
# The folder layers of docs/layers.txt hold: prints every edge between top-level folders (an
# #include of another folder's header, or an embedded GLSL text named from another folder) and
# fails on an edge that points up, an edge within one layer that closes a cycle, a use of tools/
# or tests/, or a source folder the layer list does not place.
# Arguments: plugin path (unused), build dir (unused), source dir.
set -uo pipefail
src=${3:-$(cd "$(dirname "$0")/../.." && pwd)}
layers_file=$src/docs/layers.txt
[ -f "$layers_file" ] || { echo "no $layers_file" >&2; exit 1; }

declare -A layer # folder -> line number of its layer (0 lowest)
folders=()
n=0
while read -r line; do
    line=${line%%#*}
    [ -z "${line// /}" ] && continue
    for f in $line; do
        layer[$f]=$n
        folders+=("$f")
    done
    n=$((n + 1))
done < "$layers_file"
top=$n # tools/ and tests/: above every layer
layer[tools]=$top
layer[tests]=$top

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every folder with sources must have a place.
for d in "$src"/*/; do
    d=$(basename "$d")
    case "$d" in build* | out | docs | cmake | tools | tests) continue ;; esac
    [ -n "${layer[$d]+x}" ] && continue
    if [ -n "$(find "$src/$d" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.glsl' \) -print -quit)" ]; then
        fail "folder $d/ holds sources but has no line in docs/layers.txt"
    fi
done

# Embedded texts: kName -> the folder of kName.glsl.
declare -A textFolder
for f in "${folders[@]}"; do
    [ -d "$src/$f" ] || { fail "docs/layers.txt names $f/, which does not exist"; continue; }
    while read -r g; do
        [ -n "$g" ] && textFolder[$(basename "$g" .glsl)]=$f
    done < <(find "$src/$f" -type f -name '*.glsl')
done

# Edges: "from file line to" per use.
declare -A count evidence
existing=()
for f in "${folders[@]}"; do [ -d "$src/$f" ] && existing+=("$f"); done
while read -r from file lineno to; do
    [ "$to" = "$from" ] && continue
    [ -n "${layer[$to]+x}" ] || continue
    key="$from $to"
    count[$key]=$((${count[$key]:-0} + 1))
    [ -z "${evidence[$key]:-}" ] && evidence[$key]="$file:$lineno"
done < <(
    cd "$src" || exit 1
    grep -rn --include='*.h' --include='*.cpp' --include='*.glsl' \
        '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]*/' "${existing[@]}" |
        sed 's/^\([^/]*\)\/\([^:]*\):\([0-9]*\):[^"]*"\([^"/]*\)\/.*/\1 \1\/\2 \3 \4/'
    grep -rn --include='*.h' --include='*.cpp' \
        'extern[[:space:]]\+const[[:space:]]\+char[[:space:]]\+k[A-Za-z0-9_]*\[\]' "${existing[@]}" |
        sed 's/^\([^/]*\)\/\([^:]*\):\([0-9]*\):.*char[[:space:]]*\(k[A-Za-z0-9_]*\)\[\].*/\1 \1\/\2 \3 \4/' |
        while read -r from file ln name; do
            echo "$from $file $ln ${textFolder[$name]:-}"
        done
)

# Same-layer edges may not close a cycle: is `from` reachable from `to` over same-layer edges?
declare -A sideways # folder -> the folders of its own layer it uses
for key in "${!count[@]}"; do
    read -r from to <<< "$key"
    [ "${layer[$from]}" = "${layer[$to]}" ] && sideways[$from]="${sideways[$from]:-} $to"
done
reaches() { # start goal
    local -A seen=()
    local queue=("$1") node next
    while [ ${#queue[@]} -gt 0 ]; do
        node=${queue[0]}
        queue=("${queue[@]:1}")
        [ "$node" = "$2" ] && return 0
        [ -n "${seen[$node]:-}" ] && continue
        seen[$node]=1
        for next in ${sideways[$node]:-}; do queue+=("$next"); done
    done
    return 1
}

echo "layers (lowest first): $(grep -v '^#' "$layers_file" | grep . | tr '\n' '|' | sed 's/|$//; s/|/ < /g')"
echo "edges between folders (uses, one of them):"
for key in $(printf '%s\n' "${!count[@]}" | tr ' ' ':' | sort); do
    from=${key%%:*}
    to=${key#*:}
    k="$from $to"
    lf=${layer[$from]}
    lt=${layer[$to]}
    status=down
    if [ "$lt" -gt "$lf" ]; then
        status=UP
        fail "$from/ uses $to/, a higher layer (${evidence[$k]})"
    elif [ "$lt" -eq "$lf" ]; then
        status=sideways
        if reaches "$to" "$from"; then
            status=CYCLE
            fail "$from/ and $to/ use each other within one layer (${evidence[$k]})"
        fi
    fi
    printf '  %-12s -> %-12s %4d  %-8s %s\n' "$from" "$to" "${count[$k]}" "$status" "${evidence[$k]}"
done

if [ $failures -ne 0 ]; then
    echo "$failures layer check(s) failed; the order is in docs/layers.txt" >&2
    exit 1
fi
echo "layer checks passed"
