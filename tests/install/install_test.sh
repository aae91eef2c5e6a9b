#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a desktop user gets from it: the programs,
# the multiplexer library found by the installed burner, app.ini, help pages whose links all lead
# somewhere, menu entries whose command lines start the installed programs in the right disc
# mode, and the translations the installed burner finds.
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
  check "manual page $page installed" test -f "$prefix/share/man/man1/$page.1.gz"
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
run_entry() { # EXEC-LINE PICTURE
  local shots words
  shots=$(mktemp -d -p "$home")
  mapfile -t words < <(xargs printf '%s\n' <<<"$1")
  QT_QPA_PLATFORM=offscreen HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_RUNTIME_DIR="$runtime" timeout 60 "$prefix/bin/${words[0]}" "${words[@]:1}" \
    --screenshot "$shots" >/dev/null 2>&1 && test -s "$shots/$2"
}
chmod 0700 "$runtime"

# The validators and the names of the entries are the package tests' (tests/package); here each
# command line an entry offers starts its window: the launcher, and the burner in the disc mode of
# its main command and of each of its actions.
apps="$prefix/share/applications"
launcher="$apps/io.github.pellam.Pellam.desktop"
burner="$apps/io.github.pellam.Vandrel.desktop"
exec_of() { # DESKTOP-FILE [ACTION]
  local group="Desktop Entry"
  [ $# -gt 1 ] && group="Desktop Action $2"
  awk -v g="[$group]" '/^\[/ { in_group = ($0 == g) } in_group && /^Exec=/ { sub(/^Exec=/, ""); print }' "$1"
}
check "launcher entry starts its window" run_entry "$(exec_of "$launcher")" launcher_102.png
check "burner entry starts the DVD burner" run_entry "$(exec_of "$burner")" dvd_102.png
declare -A picture=([dvd]=dvd_102.png [vcd]=vcd_102.png [svcd]=svcd_102.png)
for action in dvd vcd svcd; do
  check "burner action $action starts its window" run_entry "$(exec_of "$burner" "$action")" \
    "${picture[$action]}"
done

# The installed burner finds its translations under share/pellam: under a German locale its main
# window shows German captions.
for lang in de fr; do
  check "pellam_$lang.qm installed" test -s "$prefix/share/pellam/translations/pellam_$lang.qm"
done
shows_german() {
  local maps pid found=1
  maps=$(mktemp -d -p "$home")
  env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=de_DE.UTF-8 QT_QPA_PLATFORM=offscreen \
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$runtime" \
    PELLAM_CONTROL_MAP="$maps" "$prefix/bin/Vandrel" '#V' >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 300); do
    if grep -qs 'Dateien hinzufügen' "$maps"/*.json; then
      found=0
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return $found
}
check "installed burner speaks German" shows_german

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
