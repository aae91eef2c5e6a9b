#!/bin/bash
# Pictures of the launcher and of the burner's windows in each disc mode, taken under a virtual
# X server:
#   scripts/screenshots.sh OUTPUT_DIR [BUILD_DIR]
# Pellam's --screenshot mode saves launcher_102.png (resting), launcher_102_<mode>.png (the mouse
# over each burner button) and launcher_100.png (About). Vandrel's drops a valid and a refused
# fixture on the list, then saves <mode>_102.png (main window), _menu, _144 (scanning), _153
# (loading), _156 (invalid file), _100 (About) and _146 (Start Burning).
set -euo pipefail
out=${1:?usage: $0 OUTPUT_DIR [BUILD_DIR]}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build}
vandrel=$build/bin/Vandrel
pellam=$build/bin/Pellam
fixtures=$root/tests/fixtures
for program in "$vandrel" "$pellam"; do
    [ -x "$program" ] || { echo "no $program: build it first" >&2; exit 1; }
done
mkdir -p "$out"
out=$(cd "$out" && pwd)

shoot() { # mode letter, files...
    local mode=$1
    shift
    xvfb-run -a -s "-screen 0 1280x1024x24" "$vandrel" "#$mode" --screenshot "$out" "$@"
}
# Recorded discs and settings of these runs stay out of the user's own. The pictures show the
# windows in English whatever the user's locale; SCREENSHOT_LANG=de_DE.UTF-8 takes German ones.
export HOME=$(mktemp -d) XDG_CONFIG_HOME= LC_ALL=${SCREENSHOT_LANG:-C.UTF-8}
trap 'rm -rf "$HOME"' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" "$pellam" --screenshot "$out"
shoot V "$fixtures/vcd_pal.mpg" "$fixtures/svcd_pal.mpg"
shoot S "$fixtures/svcd_ntsc.mpg" "$fixtures/not_mpeg.bin"
shoot D "$fixtures/dvd_pal_mpa.mpg" "$fixtures/dvd_ntsc_ac3.mpg" "$fixtures/zeros.mpg"
ls "$out"/*.png
