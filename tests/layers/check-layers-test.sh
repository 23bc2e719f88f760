#!/usr/bin/env bash
# scripts/check-layers on a small tree of its own: each include that points up, sideways or
# from one platform's folder into the other's is named with its file and line, and nothing else.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cd "$tree"
git init -q .
mkdir -p base/posix base/win32 stores modem dialup ui/qt ui/win32
printf '#include "base/posix/UniqueFd.h"\n#include "base/win32/UniqueHandle.h"\n' >base/Wake.h
printf '#pragma once\n#include "base/win32/UniqueHandle.h"\n' >base/posix/UniqueFd.h
printf '#include "base/Wake.h"\n' >base/win32/UniqueHandle.h
printf '#include "stores/Profile.h"\n#include "base/Wake.h"\n' >modem/Modem.h
printf '#include "modem/Modem.h"\n' >stores/Profile.h
printf '#include "ui/win32/View.h"\n#include "modem/Modem.h"\n' >ui/qt/View.h
printf '#include "dialup/DialUp.h"\n' >ui/win32/View.h
printf '#include "ui/qt/View.h"\n#include <vector>\n#include "Local.h"\n' >dialup/DialUp.h
expected="base/posix/UniqueFd.h:2: includes base/win32/UniqueHandle.h, from one platform's folder into the other's
dialup/DialUp.h:1: includes ui/qt/View.h, up from dialup to ui/qt
stores/Profile.h:1: includes modem/Modem.h, up from stores to modem
ui/qt/View.h:1: includes ui/win32/View.h, sideways from ui/qt to ui/win32"
status=0
found=$("$check" "$tree" | sort) || status=$?
if [ "$status" -ne 1 ] || [ "$found" != "$expected" ]; then
    printf 'check-layers answered %s with:\n%s\nexpected 1 with:\n%s\n' "$status" "$found" "$expected"
    exit 1
fi
# The same tree without the faults passes.
printf '#pragma once\n' >base/posix/UniqueFd.h
printf '#pragma once\n' >stores/Profile.h
printf '#include "modem/Modem.h"\n' >ui/qt/View.h
printf '#include "base/Wake.h"\n' >dialup/DialUp.h
"$check" "$tree"
