#!/usr/bin/env bash
# Prepares a DVD of two 200 MB files plus one file of each encoder family of the DVD corpus, with
# pellam-burn into the Image Recorder (demultiplex, mplex, dvdauthor, genisoimage), and in the
# same run the same chain by hand with the same tools (ffmpeg -c copy to elementary streams, mplex
# with the same settings, dvdauthor, genisoimage). Prints both wall times, their ratio, and
# pellam-burn's peak memory (GNU time -v) for one small file and for the whole list.
# Usage: bench/run_dvd_bench.sh [BUILD-FOLDER] [WORK-FOLDER]   (needs about 2.5 GB free)
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
build=$(cd "${1:-build}" && pwd)
burn="$build/bin/pellam-burn"
[ -x "$burn" ] || { echo "no $burn: build the pellam_burn target first" >&2; exit 1; }
for tool in ffmpeg mplex dvdauthor genisoimage /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done
work="${2:-$(mktemp -d)}"
mkdir -p "$work"
[ -z "${2:-}" ] && trap 'rm -rf "$work"' EXIT

# One 20 s PAL clip at 8 Mbit/s, repeated to 200 MB: the demultiplexer and mplex see ten
# concatenated programs, as a file joined from recordings is.
clip="$work/clip.mpg"
if [ ! -s "$clip" ]; then
  echo "encoding the clip..." >&2
  ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=720x576:rate=25" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 20 -ac 2 -target pal-dvd \
    -b:v 8000k -aspect 4:3 "$clip"
fi
for big in big1 big2; do
  if [ ! -s "$work/$big.mpg" ]; then
    for _ in 1 2 3 4 5 6 7 8 9 10; do cat "$clip"; done > "$work/$big.mpg"
  fi
done
bash "$src/tests/corpus/make_dvd_corpus.sh" "$work/corpus" >/dev/null 2>&1 || true
inputs=("$work/big1.mpg" "$work/big2.mpg")
for f in ff_pal_mp2.mpg mje_pal.mpg gst_psmux.mpg; do # PAL 4:3 ones, one disc
  [ -s "$work/corpus/$f" ] && inputs+=("$work/corpus/$f")
done
total=$(du -cb "${inputs[@]}" | tail -1 | cut -f1)
echo "inputs: ${#inputs[@]} files, $((total / 1000000)) MB"

now() { date +%s.%N; }

# pellam-burn, under GNU time, with its own home so that the disc lands in the work folder.
run_pellam() { # label files...
  local label=$1; shift
  rm -rf "$work/home"
  mkdir -p "$work/home"
  if ! HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    /usr/bin/time -v -o "$work/$label.time" "$burn" --mode dvd --pal "$@" \
    > "$work/$label.log" 2>&1 </dev/null; then
    echo "pellam-burn failed ($label):" >&2
    tail "$work/$label.log" >&2
    exit 1
  fi
}

# The same chain by hand.
run_by_hand() { # files...
  local d="$work/hand" i=0 segs=()
  rm -rf "$d"
  mkdir -p "$d"
  for f in "$@"; do
    local b
    b=$(printf '%s/%03d' "$d" "$i")
    local ext=mpa
    ffmpeg -nostdin -v fatal -y -i "$f" -map 0:v:0 -c copy -f mpeg2video "$b.m2v" \
      -map 0:a:0 -c copy -f "$(ffprobe -v error -select_streams a:0 -show_entries \
      stream=codec_name -of csv=p=0 "$f")" "$b.$ext"
    printf '\x00\x00\x01\xb7' >> "$b.m2v"
    mplex -v 0 -f 8 -R 12 -o "${b}_%d.mpg" "$b.m2v" "$b.$ext" 2>/dev/null
    rm -f "$b.m2v" "$b.$ext"
    segs+=("${b}_1.mpg")
    i=$((i + 1))
  done
  {
    echo '<dvdauthor format="pal"><vmgm /><titleset><titles>'
    echo '<video format="pal" aspect="4:3" /><pgc>'
    for s in "${segs[@]}"; do echo "<vob file=\"$s\" />"; done
    echo '</pgc></titles></titleset></dvdauthor>'
  } > "$d/project.xml"
  dvdauthor -o "$d/dvd" -x "$d/project.xml" >/dev/null 2>&1
  genisoimage -quiet -dvd-video -V "My DVD" -o "$d/dvd.iso" "$d/dvd"
}

t0=$(now); run_pellam whole "${inputs[@]}"; t1=$(now)
run_by_hand "${inputs[@]}"; t2=$(now)
run_pellam small "$clip"

pellam=$(echo "$t1 - $t0" | bc -l)
hand=$(echo "$t2 - $t1" | bc -l)
peak() { grep 'Maximum resident' "$work/$1.time" | awk '{print $NF}'; }
printf 'pellam-burn: %.1f s   by hand: %.1f s   ratio: %.3f\n' "$pellam" "$hand" \
  "$(echo "$pellam / $hand" | bc -l)"
echo "pellam-burn peak memory: $(peak small) kB for one 20 MB file, $(peak whole) kB for all $((total / 1000000)) MB"
