#!/usr/bin/env bash
# How long the Start Burning window stops answering while it works: a 10 ms timer on the
# window's thread records its longest lateness during the build of a VideoCD image (four copies
# of a 60-second VideoCD clip), then from the build's end, when the burn is started, through the
# Image Recorder's recording of the disc; and during the preparation of a DVD (demultiplexing,
# multiplexing and authoring four copies of a 60-second DVD clip with the real components; the
# Image Recorder then records the disc, reported apart). Each build figure is printed beside the
# same timer's lateness with the window idle for as long, measured in the same run.
# Both clips are made here with ffmpeg. Target: under 100 ms.
# Usage: bench/run_ui_stall_bench.sh [BUILD-DIR]   (default build-uistall, a Release build with tests)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-uistall}"
for tool in ffmpeg dvdauthor; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLAM_TESTS=ON >/dev/null
fi
cmake --build "$build" -j2 --target burner_qt_start_burning_dlg_test >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
vcd="$work/vcd.mpg"
dvd="$work/dvd.mpg"
ffmpeg -v error -y -f lavfi -i "testsrc=size=352x288:rate=25" \
  -f lavfi -i "sine=frequency=440:sample_rate=44100" -t 60 -ac 2 \
  -target pal-vcd -threads 2 "$vcd"
# testsrc2 moves enough to keep the encoder near its rate; mplex takes it without under-runs.
ffmpeg -v error -y -f lavfi -i "testsrc2=size=720x576:rate=25" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 60 -ac 2 \
  -target pal-dvd -aspect 16:9 -threads 2 "$dvd"
# The tests' folders, and the HOME under which the Image Recorder records, go into $work.
PELLAM_UI_STALL_CLIP="$vcd" PELLAM_UI_STALL_DVD_CLIP="$dvd" QT_QPA_PLATFORM=offscreen \
  TMPDIR="$work" "$build/tests/burner_qt_start_burning_dlg_test" --gtest_filter='UiStall.*' \
  2>"$work/stderr.log" | grep -E '^UI stall|FAILED|SKIPPED' || { cat "$work/stderr.log" >&2; exit 1; }
