#!/bin/sh
# Installs the packed tarball into a new folder and type-checks types.ts against it with
# TypeScript's tsc in strict mode. tsc is $MODALLOGIC_TSC, or the one of npm's global folder
# (.ci/run installs it there); without one the test is skipped (status 77).
#
#     sh types.sh TARBALL TESTS-FOLDER
set -eu
tarball=$1 tests=$2
tsc=${MODALLOGIC_TSC:-$(npm root -g)/typescript/bin/tsc}
if [ ! -e "$tsc" ]; then
    echo "no TypeScript compiler at $tsc: skipped" >&2
    exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/modallogic-types.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
echo '{"name": "modallogic-user", "private": true, "type": "module"}' >package.json
npm install --offline --no-audit --no-fund --no-package-lock --silent "$tarball"
cp "$tests/types.ts" .
node "$tsc" --noEmit --strict --module nodenext --moduleResolution nodenext --target es2022 types.ts
echo "types.ts checks against $(basename "$tarball") with $(node "$tsc" --version)"
