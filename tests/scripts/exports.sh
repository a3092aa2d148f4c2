#!/usr/bin/env bash
# The plugin library exports exactly plugMain and SetLogCallback.
set -euo pipefail
plugin=$1
got=$(nm -D --defined-only "$plugin" | awk '$2 ~ /^[TtWwDdBbVvRr]$/ {print $3}' | sort | tr '\n' ' ')
want="SetLogCallback plugMain "
if [ "$got" != "$want" ]; then
    echo "exported symbols: '$got', expected '$want'" >&2
    exit 1
fi
echo "exports ok: $got"
