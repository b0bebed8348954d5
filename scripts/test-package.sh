#!/usr/bin/env bash
# Builds the Debian package and checks it as a new user meets it: unpacked into a
# throwaway root (dpkg -x), the program runs from there with its own libraries and
# plug-ins, makes a new store and recomputes it, and opens the viewing form offscreen
# on the store an office's settings file names (a schema of the PostgreSQL database
# SALARY_TEST_PG names, when it names one, else an SQLite file), with no --db and no
# SALARY_DB; the package depends on the SQL driver it loads, and lintian finds no
# error in it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$here/.." && pwd)"
deb="$("$here/package.sh" | tail -n1)"
root="$(mktemp -d)"
form=""
schema=""
cleanup() {
  [ -z "$form" ] || kill "$form" 2>/dev/null || true
  [ -z "$schema" ] || psql -X -q -d "$SALARY_TEST_PG" -c "DROP SCHEMA $schema CASCADE" >/dev/null 2>&1 || true
  rm -rf "$root"
}
trap cleanup EXIT
fail() {
  echo "package test failed: $*" >&2
  exit 1
}

echo "== $deb"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
dpkg-deb -f "$deb" Depends | grep -qw libqt6sql6-sqlite || fail "Depends does not name libqt6sql6-sqlite"
dpkg-deb -f "$deb" Recommends | grep -qw libqt6sql6-psql || fail "Recommends does not name libqt6sql6-psql"
dpkg-deb -f "$deb" Depends | grep -q 'libxlsxwriter[0-9]' || fail "Depends does not name libxlsxwriter"

dpkg -x "$deb" "$root/usr-root"
salary="$root/usr-root/usr/bin/salary"
private="$(dirname "$(find "$root/usr-root/usr/lib" -name libhost.so)")"
[ -f "$private/forms/salary.so" ] && [ -f "$private/vor/VarLib.so" ] || fail "the plug-ins are not in $private"
for part in window_part report_part report_pages_part report_xlsx_part exchange_part; do
  [ -f "$private/$part.so" ] || fail "the program's part $part.so is not in $private"
done
# The man page has the sections a reader looks for; the completion completes what
# --help lists; software centres take the metadata.
share="$root/usr-root/usr/share"
man="$(zcat "$share/man/man1/salary.1.gz")"
for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" ENVIRONMENT "SEE ALSO"; do
  grep -q "^\.SH \"\?$section\"\?$" <<<"$man" || fail "the man page has no section $section"
done
completion="$share/bash-completion/completions/salary"
[ -f "$completion" ] || fail "the package has no bash completion"
completed="$(bash -c '
  source /usr/share/bash-completion/bash_completion
  source "$1"
  complete_words() {
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}
    COMPREPLY=(); _salary salary "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
    echo "${COMPREPLY[*]}"
  }
  complete_words salary report cost --by-m
  complete_words salary rep' _ "$completion")"
[[ $completed == $'--by-month\nreport' ]] || fail "the bash completion completed: $completed"
metainfo="$(find "$share/metainfo" -name '*.metainfo.xml')"
[ -n "$metainfo" ] || fail "the package has no AppStream metadata"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli finds fault with $metainfo"

# Every library is found beside the program, wherever the package is unpacked.
for elf in "$salary" $(find "$private" -name '*.so'); do
  runpath="$(readelf -d "$elf" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')"
  [[ -z $runpath || $runpath == '$ORIGIN'* ]] || fail "$elf has the RUNPATH $runpath"
done

# A new user: own home, a fresh working folder, nothing set from a build.
mkdir -p "$root/home/work"
cd "$root/home/work"
run=(env -i PATH=/usr/bin:/bin HOME="$root/home" LANG=C.UTF-8)

version="$("${run[@]}" "$salary" --version)"
echo "$version"
[[ $version == "salary $(dpkg-deb -f "$deb" Version)"* ]] || fail "--version printed \"$version\""
"${run[@]}" "$salary" init --db new.sqlite || fail "init of a new store"
"${run[@]}" "$salary" recompute --db new.sqlite --as-of 2026-01-15 || fail "recompute on a new store"
"${run[@]}" "$salary" info --db new.sqlite
"${run[@]}" "$salary" info --db new.sqlite | grep -q '^Employees: *0$' || fail "info does not count the new store's employees"
# The parts, from the package: the exchange commands and the report.
"${run[@]}" "$salary" export-csv csv --db new.sqlite || fail "export-csv from the exchange part"
"${run[@]}" "$salary" report cost --as-of 2026-01-15 --pdf cost.pdf --db new.sqlite || fail "report from the report part"
[ -s cost.pdf ] || fail "the report wrote no PDF"
"${run[@]}" "$salary" report due --as-of 2026-01-15 --xlsx due.xlsx --db new.sqlite || fail "spreadsheet from the report part"
"${run[@]}" "$salary" export-csv --xlsx tables.xlsx --db new.sqlite || fail "spreadsheet from the exchange part"
[ -s due.xlsx ] && [ -s tables.xlsx ] || fail "no spreadsheet was written"
# A command that shows no window loads no widget library.
if "${run[@]}" LD_DEBUG=libs "$salary" recompute --db new.sqlite --as-of 2026-01-15 2>&1 >/dev/null |
  grep 'calling init:.*\(libQt6Widgets\|libhost\)'; then
  fail "recompute loaded the window's libraries"
fi

# The office's settings file alone names the store, as /etc/salary/salary.conf does
# for a window started from the menu.
if [ -n "${SALARY_TEST_PG:-}" ] && command -v psql >/dev/null; then
  schema="salary_package_$$"
  psql -X -q -d "$SALARY_TEST_PG" -c "CREATE SCHEMA $schema" || fail "could not make a schema for the office store"
  office="$SALARY_TEST_PG?options=-csearch_path%3D$schema" engine=PostgreSQL
else
  office="$root/office/salary.sqlite" engine=SQLite
  mkdir "$root/office"
fi
printf 'db=%s\n' "$office" >"$root/salary.conf"
settings=(SALARY_SYSTEM_CONFIG="$root/salary.conf")
"${run[@]}" "${settings[@]}" "$salary" init || fail "init of the store the settings file names"
"${run[@]}" "${settings[@]}" "$salary" info | grep -q "^Store: *$engine " || fail "info does not name the $engine store"

# The viewing form, offscreen: it has opened when the form's library has.
"${run[@]}" "${settings[@]}" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="salary.library.debug=true;salary.store.debug=true" \
  "$salary" 2>"$root/form.log" &
form=$!
for _ in $(seq 120); do
  grep -q 'opened ":VOR:VarLib"' "$root/form.log" && break
  kill -0 "$form" 2>/dev/null || break
  sleep 0.5
done
grep -q "opened \":VOR:VarLib\" from \"$private/vor/VarLib.so\"" "$root/form.log" ||
  fail "the viewing form did not open its library from the package: $(cat "$root/form.log")"
grep -q "opened $engine " "$root/form.log" || fail "the viewing form did not open the $engine store: $(cat "$root/form.log")"
# The running program's own libraries come from the package, none from this checkout
# or its build folders.
mapped="$(awk '$6 ~ /^\// {print $6}' "/proc/$form/maps")" || fail "the viewing form ended at once"
grep "^$private/" <<<"$mapped" | sort -u
grep -qx "$private/forms/salary.so" <<<"$mapped" || fail "the form module SALARY was not loaded from the package"
if grep "^$top/" <<<"$mapped"; then fail "the program loaded files from the source or build tree"; fi
kill "$form"
wait "$form" 2>/dev/null || true
form=""

echo "== lintian"
lintian --fail-on error --info "$deb" || fail "lintian reports errors"
echo "package test: passed"
