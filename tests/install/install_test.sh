#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a desktop user gets from it: the programs,
# the multiplexer library found by the installed burner, app.ini, help pages whose links all lead
# somewhere, and menu entries that the desktop's own validator accepts and whose command lines
# start the installed programs in the right disc mode.
# Usage: install_test.sh BUILD-DIR
set -uo pipefail
build="$1"
prefix="$(mktemp -d)"
home="$(mktemp -d)"
runtime="$(mktemp -d)"
trap 'rm -rf "$prefix" "$home" "$runtime"' EXIT
passed=0
failed=0
check() { # check NAME COMMAND...
  local name="$1"
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name" >&2
  fi
}

cmake --install "$build" --prefix "$prefix" >/dev/null || {
  echo "cmake --install failed" >&2
  exit 1
}

for f in bin/Pellam bin/Vandrel bin/pellam-burn; do
  check "$f is a program" test -x "$prefix/$f"
done
lib=$(find "$prefix" -name libmjpgTools.so -type f | head -n 1)
check "libmjpgTools.so installed" test -n "$lib"

ini="$prefix/share/pellam/app.ini"
check "app.ini installed" test -f "$ini"
check "app.ini gives AppVer of at most 9 characters, CR LF" \
  grep -qP '^AppVer=[^\r\n]{1,9}\r$' "$ini"

# The installed burner loads the multiplexer by name, as it does at start-up, with no
# LD_LIBRARY_PATH and whatever the prefix is.
check "installed pellam-burn loads libmjpgTools.so" env -u LD_LIBRARY_PATH HOME="$home" \
  XDG_CONFIG_HOME="$home/.config" "$prefix/bin/pellam-burn" --mode dvd --list >/dev/null

for page in Pellam Vandrel pellam-burn vcdbuild; do
  check "manual page $page installed" test -f "$prefix/share/man/man1/$page.1"
done
for command in pellam-burn vcdbuild; do
  check "completion of $command installed" bash -n "$prefix/share/bash-completion/completions/$command"
done

help="$prefix/share/pellam/help"
check "help index installed" test -f "$help/index.html"
for page in "$help"/*.html; do
  name=$(basename "$page")
  # Written as XHTML, so that the XML parser catches an unclosed or misspelt tag.
  check "$name is well-formed" xmllint --noout --nonet "$page"
  # Every link to a file of the help must find that file.
  while read -r target; do
    target="${target%%#*}"
    [ -z "$target" ] && continue
    check "$name links to $target" test -f "$help/$target"
  done < <(grep -oE '(href|src)="[^"]*"' "$page" | sed -E 's/^[a-z]+="([^"]*)"$/\1/' |
    grep -vE '^(https?|mailto):')
done
check "index links every page" bash -c \
  'for p in "$1"/*.html; do n=$(basename "$p"); [ "$n" = index.html ] ||
     grep -q "href=\"$n\"" "$1/index.html" || { echo "$n not in the index" >&2; exit 1; }; done' \
  _ "$help"

# Runs a menu entry's command line as the desktop would, in screenshot mode, offscreen; the
# pictures it saves are named after the disc mode the program took from that command line.
run_entry() { # DESKTOP-FILE PICTURE
  local shots words
  shots=$(mktemp -d -p "$home")
  mapfile -t words < <(sed -n 's/^Exec=//p' "$1" | xargs printf '%s\n')
  QT_QPA_PLATFORM=offscreen HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_RUNTIME_DIR="$runtime" timeout 60 "$prefix/bin/${words[0]}" "${words[@]:1}" \
    --screenshot "$shots" >/dev/null 2>&1 && test -s "$shots/$2"
}
chmod 0700 "$runtime"

apps="$prefix/share/applications"
declare -A picture=([pellam]=launcher_102.png [vandrel-vcd]=vcd_102.png
  [vandrel-svcd]=svcd_102.png [vandrel-dvd]=dvd_102.png)
for entry in pellam vandrel-vcd vandrel-svcd vandrel-dvd; do
  desktop="$apps/$entry.desktop"
  check "$entry.desktop installed" test -f "$desktop"
  if command -v desktop-file-validate >/dev/null; then
    check "$entry.desktop valid" desktop-file-validate "$desktop"
  fi
  program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  check "$entry.desktop starts an installed program" test -x "$prefix/bin/$program"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  check "$entry.desktop icon installed" test -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg"
  check "$entry.desktop starts its window" run_entry "$desktop" "${picture[$entry]}"
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
