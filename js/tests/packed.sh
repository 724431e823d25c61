#!/bin/sh
# Installs the packed tarball into a new folder, as a user of the package would, and runs the
# tests there with Node's own test runner, so that they import the package by its name and see
# only what the tarball holds.
#
#     sh packed.sh TARBALL TESTS-FOLDER README
set -eu
tarball=$1 tests=$2 readme=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/modallogic-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
echo '{"name": "modallogic-user", "private": true, "type": "module"}' >package.json
npm install --offline --no-audit --no-fund --no-package-lock --silent "$tarball"
cp "$tests"/*.test.mjs .
MODALLOGIC_README=$readme node --test ./*.test.mjs
