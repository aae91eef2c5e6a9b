#!/usr/bin/env bash
# VideoCD and SVCD test corpus: the same pictures and sound through the common encoder chains,
# plus the damaged and odd files people meet (cut heads and tails, junk in front, packs larger
# than a sector, 2048-byte packs, 15 frames/s, 48 kHz sound).
#
#   make_cd_corpus.sh OUT_DIR
#
# Writes OUT_DIR/*.mpg and OUT_DIR/manifest.tsv, one line per file:
#   file  chain  vcd  vcd_reason  svcd  svcd_reason
# where vcd/svcd is "accept", or "refuse:TEXT" with TEXT a part of the refusal the check must
# give, and the reasons say why by the VideoCD 2.0 and SVCD standards. Files already made are
# reused; several runs at once wait for each other.
set -u

out=${1:?usage: make_cd_corpus.sh OUT_DIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=sources.sh
source "$here/sources.sh"
mkdir -p "$out/src" || exit 1
exec 9>"$out/.lock"
flock 9

SECONDS_LONG=5
manifest="$out/manifest.tsv.new"
printf 'file\tchain\tvcd\tvcd_reason\tsvcd\tsvcd_reason\n' >"$manifest"
failed=0

# entry FILE CHAIN VCD VCD_REASON SVCD SVCD_REASON
entry() {
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$@" >>"$manifest"
}

# made FILE: true when FILE exists from an earlier run (each chain writes its file last, under a
# temporary name, so a file that exists is whole).
made() { [ -s "$out/$1" ]; }

# finish NAME TMP: moves a finished file into place, or counts the chain as failed.
finish() {
    if [ -s "$2" ]; then
        mv -f "$2" "$out/$1"
    else
        echo "make_cd_corpus: $1 was not made" >&2
        rm -f "$2"
        failed=1
    fi
}

src() { echo "$out/src/$1"; }

make_source "$(src pal)" 352 288 25 $SECONDS_LONG || exit 1
make_source "$(src ntsc)" 352 240 30000/1001 $SECONDS_LONG || exit 1
make_source "$(src film)" 352 240 24000/1001 $SECONDS_LONG || exit 1
make_source "$(src p15)" 352 288 15 $SECONDS_LONG || exit 1
make_source "$(src spal)" 480 576 25 $SECONDS_LONG || exit 1
make_source "$(src sntsc)" 480 480 30000/1001 $SECONDS_LONG || exit 1
make_source "$(src sfilm)" 480 480 24000/1001 $SECONDS_LONG || exit 1

FF="ffmpeg -nostdin -v error -y"
MPEG1="must be MPEG-1 (ISO 11172) video and system stream"
MPEG2="must be MPEG-2 (ISO 13818) video and program stream"
VCDOK="MPEG-1 SIF video at or under 1,151,929 bit/s, MPEG-1 Layer II 44.1 kHz audio"
SVCDOK="MPEG-2 2/3 D-1 video at or under 2,600,000 bit/s, MPEG-1 Layer II 44.1 kHz audio"

# ---- ffmpeg ----
ff_target() { # NAME SOURCE TARGET
    made "$1" && return 0
    $FF -i "$(src "$2").y4m" -i "$(src "$2")_44k.wav" -target "$3" "$out/$1.tmp"
    finish "$1" "$out/$1.tmp"
}
ff_target ff_pal_vcd.mpg pal pal-vcd
entry ff_pal_vcd.mpg "ffmpeg -target pal-vcd" accept "$VCDOK" "refuse:MPEG-1" "SVCD $MPEG2"
ff_target ff_ntsc_vcd.mpg ntsc ntsc-vcd
entry ff_ntsc_vcd.mpg "ffmpeg -target ntsc-vcd" accept "$VCDOK" "refuse:MPEG-1" "SVCD $MPEG2"
ff_target ff_film_vcd.mpg film film-vcd
entry ff_film_vcd.mpg "ffmpeg -target film-vcd" accept "$VCDOK (23.976 frames/s)" \
    "refuse:MPEG-1" "SVCD $MPEG2"
ff_target ff_pal_svcd.mpg spal pal-svcd
entry ff_pal_svcd.mpg "ffmpeg -target pal-svcd" "refuse:MPEG-2" "VCD $MPEG1" accept "$SVCDOK"
ff_target ff_ntsc_svcd.mpg sntsc ntsc-svcd
entry ff_ntsc_svcd.mpg "ffmpeg -target ntsc-svcd" "refuse:MPEG-2" "VCD $MPEG1" accept "$SVCDOK"

# VideoCD's video and sound in ffmpeg's VCD muxer without the target's presets: 2048-byte packs,
# each of which the builder pads into one sector.
if ! made ff_vcd_2048.mpg; then
    $FF -i "$(src pal).y4m" -i "$(src pal)_44k.wav" -c:v mpeg1video -b:v 1000k -maxrate 1150k \
        -bufsize 327680 -c:a mp2 -b:a 224k -ar 44100 -ac 2 -f vcd "$out/ff_vcd_2048.mpg.tmp"
    finish ff_vcd_2048.mpg "$out/ff_vcd_2048.mpg.tmp"
fi
entry ff_vcd_2048.mpg "ffmpeg mpeg1video -f vcd (2048-byte packs)" accept \
    "$VCDOK; each shorter pack fills one sector" "refuse:MPEG-1" "SVCD $MPEG2"
# The generic MPEG muxer writes a pack header only every few packets: packs of many sectors.
if ! made ff_mpeg_generic.mpg; then
    $FF -i "$(src pal).y4m" -i "$(src pal)_44k.wav" -c:v mpeg1video -b:v 1000k -maxrate 1000k \
        -minrate 1000k -bufsize 327680 -g 15 -bf 2 -c:a mp2 -b:a 128k -ar 44100 -ac 2 \
        -f mpeg "$out/ff_mpeg_generic.mpg.tmp"
    finish ff_mpeg_generic.mpg "$out/ff_mpeg_generic.mpg.tmp"
fi
entry ff_mpeg_generic.mpg "ffmpeg mpeg1video -f mpeg" "refuse:larger than" \
    "VCD packs must each fit one 2324-byte sector" "refuse:larger than" \
    "SVCD packs must each fit one 2324-byte sector"

# ffmpeg's SVCD muxer on MPEG-2 video: the "-f svcd" chain without the target's presets.
if ! made ff_f_svcd.mpg; then
    $FF -i "$(src spal).y4m" -i "$(src spal)_44k.wav" -c:v mpeg2video -b:v 2000k \
        -maxrate 2500k -minrate 0 -bufsize 1835008 -g 12 -bf 2 -flags +ildct+ilme \
        -c:a mp2 -b:a 224k -ar 44100 -ac 2 -f svcd "$out/ff_f_svcd.mpg.tmp"
    finish ff_f_svcd.mpg "$out/ff_f_svcd.mpg.tmp"
fi
entry ff_f_svcd.mpg "ffmpeg mpeg2video -f svcd (2048-byte packs)" "refuse:MPEG-2" "VCD $MPEG1" \
    accept "$SVCDOK; each shorter pack fills one sector"

# 48 kHz sound: neither disc allows it.
if ! made ff_vcd_48k.mpg; then
    $FF -i "$(src pal).y4m" -i "$(src pal).wav" -target pal-vcd -ar 48000 \
        "$out/ff_vcd_48k.mpg.tmp"
    finish ff_vcd_48k.mpg "$out/ff_vcd_48k.mpg.tmp"
fi
entry ff_vcd_48k.mpg "ffmpeg -target pal-vcd -ar 48000" "refuse:48 kHz" \
    "VCD audio must be sampled at 44.1 kHz" "refuse:MPEG-1" "SVCD $MPEG2"
if ! made ff_svcd_48k.mpg; then
    $FF -i "$(src spal).y4m" -i "$(src spal).wav" -target pal-svcd -ar 48000 \
        "$out/ff_svcd_48k.mpg.tmp"
    finish ff_svcd_48k.mpg "$out/ff_svcd_48k.mpg.tmp"
fi
entry ff_svcd_48k.mpg "ffmpeg -target pal-svcd -ar 48000" "refuse:MPEG-2" "VCD $MPEG1" \
    "refuse:48 kHz" "SVCD audio must be sampled at 44.1 kHz"

# 15 frames/s: MPEG-1 has it only as an unofficial code, MPEG-2 as 30 with a 1/2 extension.
if ! made ff_15fps_mpeg1.mpg; then
    $FF -i "$(src p15).y4m" -i "$(src p15)_44k.wav" -c:v mpeg1video -strict unofficial \
        -b:v 1000k -maxrate 1150k -bufsize 327680 -c:a mp2 -b:a 224k -ar 44100 \
        -f vcd "$out/ff_15fps_mpeg1.mpg.tmp"
    finish ff_15fps_mpeg1.mpg "$out/ff_15fps_mpeg1.mpg.tmp"
fi
entry ff_15fps_mpeg1.mpg "ffmpeg mpeg1video -r 15 -strict unofficial -f vcd" \
    "refuse:at 15 frames/s" "VCD video runs at 25, 29.97 or 23.976 frames/s" \
    "refuse:MPEG-1" "SVCD $MPEG2"
if ! made ff_15fps_mpeg2.mpg; then
    $FF -i "$(src spal).y4m" -i "$(src spal)_44k.wav" -r 15 -c:v mpeg2video -b:v 2000k \
        -maxrate 2500k -bufsize 1835008 -c:a mp2 -b:a 224k -ar 44100 \
        -f svcd "$out/ff_15fps_mpeg2.mpg.tmp"
    finish ff_15fps_mpeg2.mpg "$out/ff_15fps_mpeg2.mpg.tmp"
fi
entry ff_15fps_mpeg2.mpg "ffmpeg mpeg2video -r 15 -f svcd" "refuse:MPEG-2" "VCD $MPEG1" \
    "refuse:at 15 frames/s" "SVCD video runs at 25 or 29.97 frames/s"

# ---- mjpegtools: mpeg2enc + mp2enc + mplex ----
mj_chain() { # NAME SOURCE ENC_FORMAT MPLEX_FORMAT [mpeg2enc options...]
    local name=$1 source=$2 fenc=$3 fmux=$4
    shift 4
    made "$name" && return 0
    local tmp="$out/$name.work"
    mpeg2enc -v 0 -f "$fenc" -a 2 "$@" -o "$tmp.m2v" <"$(src "$source").y4m" &&
        mp2enc -v 0 -r 44100 -b 224 -o "$tmp.mp2" <"$(src "$source")_44k.wav" &&
        mplex -v 0 -f "$fmux" -o "$tmp.mpg" "$tmp.m2v" "$tmp.mp2"
    finish "$name" "$tmp.mpg"
    rm -f "$tmp.m2v" "$tmp.mp2"
}
mj_chain mj_f1_pal.mpg pal 1 1
entry mj_f1_pal.mpg "mpeg2enc -f 1 + mplex -f 1" accept \
    "$VCDOK; the header's 1,152,000 is 1,151,929 rounded up to 400 bit/s" \
    "refuse:MPEG-1" "SVCD $MPEG2"
mj_chain mj_f1_ntsc.mpg ntsc 1 1
entry mj_f1_ntsc.mpg "mpeg2enc -f 1 + mplex -f 1" accept "$VCDOK" "refuse:MPEG-1" "SVCD $MPEG2"
mj_chain mj_f2_pal.mpg pal 2 2 -b 1100
entry mj_f2_pal.mpg "mpeg2enc -f 2 -b 1100 + mplex -f 2" accept "$VCDOK (user VCD, 1.1 Mbit/s)" \
    "refuse:MPEG-1" "SVCD $MPEG2"
mj_chain mj_f4_pal.mpg spal 4 4
entry mj_f4_pal.mpg "mpeg2enc -f 4 + mplex -f 4" "refuse:MPEG-2" "VCD $MPEG1" accept "$SVCDOK"
mj_chain mj_f4_ntsc_pulldown.mpg sfilm 4 4 -p -F 4
entry mj_f4_ntsc_pulldown.mpg "mpeg2enc -f 4 -p -F 4 (3:2 pulldown) + mplex -f 4" \
    "refuse:MPEG-2" "VCD $MPEG1" accept "$SVCDOK; 23.976 film shown at 29.97 by 3:2 pulldown"
mj_chain mj_f5_pal.mpg spal 5 5 -b 2000
entry mj_f5_pal.mpg "mpeg2enc -f 5 -b 2000 + mplex -f 5" "refuse:MPEG-2" "VCD $MPEG1" accept \
    "$SVCDOK (user SVCD)"
# A user VCD whose video asks for more than a VideoCD carries.
mj_chain mj_f2_fast.mpg pal 2 2 -b 2000
entry mj_f2_fast.mpg "mpeg2enc -f 2 -b 2000 + mplex -f 2" "refuse:bit rate" \
    "VCD video is at most 1,151,929 bit/s" "refuse:MPEG-1" "SVCD $MPEG2"

# ---- mencoder ----
me_chain() { # NAME SOURCE FORMAT LAVCOPTS
    local name=$1 source=$2 format=$3 lavcopts=$4
    made "$name" && return 0
    timeout 300 mencoder -really-quiet "$(src "$source").y4m" \
        -audiofile "$(src "$source")_44k.wav" -of mpeg -mpegopts "format=$format" -srate 44100 -oac twolame -twolameopts br=224 \
        -ovc lavc -lavcopts "$lavcopts" -o "$out/$name.tmp" >/dev/null 2>&1
    finish "$name" "$out/$name.tmp"
}
me_chain me_xvcd.mpg pal xvcd \
    vcodec=mpeg1video:vbitrate=1150:vrc_minrate=1150:vrc_maxrate=1150:vrc_buf_size=327:keyint=15
entry me_xvcd.mpg "mencoder -mpegopts format=xvcd" accept "$VCDOK" "refuse:MPEG-1" "SVCD $MPEG2"
me_chain me_mpeg1.mpg pal mpeg1 vcodec=mpeg1video:vbitrate=1000:vrc_maxrate=1000:vrc_buf_size=327
entry me_mpeg1.mpg "mencoder -mpegopts format=mpeg1" "refuse:larger than" \
    "VCD packs must each fit one 2324-byte sector (some hold two 2048-byte packets)" \
    "refuse:larger than" "SVCD packs must each fit one 2324-byte sector"
me_chain me_xsvcd.mpg spal xsvcd \
    vcodec=mpeg2video:vbitrate=2000:vrc_maxrate=2500:vrc_buf_size=917:keyint=12:aspect=4/3
entry me_xsvcd.mpg "mencoder -mpegopts format=xsvcd" "refuse:MPEG-2" "VCD $MPEG1" accept \
    "$SVCDOK"

# ---- GStreamer: mpeg2enc + twolame + mpegpsmux ----
gst_chain() { # NAME SOURCE MPEG2ENC_FORMAT
    local name=$1 source=$2 format=$3
    made "$name" && return 0
    timeout 300 gst-launch-1.0 -q filesrc location="$(src "$source").y4m" ! y4mdec ! \
        mpeg2enc format="$format" aspect=2 ! queue ! mpegpsmux name=mux ! \
        filesink location="$out/$name.tmp" \
        filesrc location="$(src "$source")_44k.wav" ! wavparse ! audioconvert ! \
        twolamemp2enc bitrate=224 ! mpegaudioparse ! queue ! mux. >/dev/null 2>&1
    finish "$name" "$out/$name.tmp"
}
gst_chain gst_vcd.mpg pal 1
entry gst_vcd.mpg "gst mpeg2enc format=1 + twolamemp2enc + mpegpsmux" "refuse:larger than" \
    "VCD packs must each fit one 2324-byte sector" "refuse:larger than" \
    "SVCD packs must each fit one 2324-byte sector"
gst_chain gst_svcd.mpg spal 4
entry gst_svcd.mpg "gst mpeg2enc format=4 + twolamemp2enc + mpegpsmux" "refuse:larger than" \
    "VCD packs must each fit one 2324-byte sector (and VCD $MPEG1)" "refuse:larger than" \
    "SVCD packs must each fit one 2324-byte sector"

# ---- damaged files, made from good ones ----
pack_size=2324
base_vcd="$out/ff_pal_vcd.mpg"
base_svcd="$out/ff_pal_svcd.mpg"

# Junk in front: a download's header or a cut in the middle of a pack.
if ! made junk_head.mpg && [ -s "$base_vcd" ]; then
    { printf 'This is not MPEG data; a tool left it here.\n%.0s' 1 2 3 4 5; cat "$base_vcd"; } \
        >"$out/junk_head.mpg.tmp"
    finish junk_head.mpg "$out/junk_head.mpg.tmp"
fi
entry junk_head.mpg "ffmpeg -target pal-vcd, 220 text bytes put in front" "refuse:byte 220" \
    "A VCD track starts with a pack header; the first pack is at byte 220" \
    "refuse:byte 220" "An SVCD track starts with a pack header"
if ! made cut_head_mid.mpg && [ -s "$base_vcd" ]; then
    tail -c +$((10 * pack_size + 1001)) "$base_vcd" >"$out/cut_head_mid.mpg.tmp"
    finish cut_head_mid.mpg "$out/cut_head_mid.mpg.tmp"
fi
entry cut_head_mid.mpg "ffmpeg -target pal-vcd, first 10 packs and 1000 bytes cut off" \
    "refuse:byte 1324" "A VCD track starts with a pack header; the first is at byte 1324" \
    "refuse:byte 1324" "An SVCD track starts with a pack header"
# Cut at a pack boundary: whole packs, the stream begins inside a group of pictures.
if ! made cut_head_pack.mpg && [ -s "$base_vcd" ]; then
    tail -c +$((20 * pack_size + 1)) "$base_vcd" >"$out/cut_head_pack.mpg.tmp"
    finish cut_head_pack.mpg "$out/cut_head_pack.mpg.tmp"
fi
entry cut_head_pack.mpg "ffmpeg -target pal-vcd, first 20 packs cut off" accept \
    "Whole packs; decoding starts at the next sequence header" "refuse:MPEG-1" "SVCD $MPEG2"
if ! made cut_tail_pack.mpg && [ -s "$base_svcd" ]; then
    total=$(($(stat -c %s "$base_svcd") / pack_size))
    head -c $(((total - 30) * pack_size)) "$base_svcd" >"$out/cut_tail_pack.mpg.tmp"
    finish cut_tail_pack.mpg "$out/cut_tail_pack.mpg.tmp"
fi
entry cut_tail_pack.mpg "ffmpeg -target pal-svcd, last 30 packs cut off" "refuse:MPEG-2" \
    "VCD $MPEG1" accept "Whole packs; a program stream may end without its end code"
if ! made cut_tail_mid.mpg && [ -s "$base_vcd" ]; then
    total=$(stat -c %s "$base_vcd")
    head -c $((total - 30 * pack_size - 700)) "$base_vcd" >"$out/cut_tail_mid.mpg.tmp"
    finish cut_tail_mid.mpg "$out/cut_tail_mid.mpg.tmp"
fi
entry cut_tail_mid.mpg "ffmpeg -target pal-vcd, cut inside its last pack" "refuse:cut short" \
    "The last pack is cut: the stream cannot be read to its end" "refuse:cut short" \
    "The stream cannot be read to its end (and SVCD $MPEG2)"

# A last pack larger than a sector: the header of the last pack taken out, so the one before
# it holds both.
if ! made big_last_pack.mpg && [ -s "$base_vcd" ]; then
    last=$(LC_ALL=C grep -obUaP '\x00\x00\x01\xba' "$base_vcd" | tail -n 1 | cut -d: -f1)
    if [ -n "$last" ]; then
        { head -c "$last" "$base_vcd"; tail -c +$((last + 12 + 1)) "$base_vcd"; } \
            >"$out/big_last_pack.mpg.tmp"
    fi
    finish big_last_pack.mpg "$out/big_last_pack.mpg.tmp"
fi
entry big_last_pack.mpg "ffmpeg -target pal-vcd, the last two packs joined" \
    "refuse:larger than" "Each VCD pack must fit one 2324-byte sector" \
    "refuse:larger than" "Each SVCD pack must fit one 2324-byte sector (and SVCD $MPEG2)"

mv -f "$manifest" "$out/manifest.tsv"
exit $failed
