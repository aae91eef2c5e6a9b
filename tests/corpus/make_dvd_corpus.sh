#!/usr/bin/env bash
# DVD corpus: short clips of detailed, noisy content made by the common encoder and multiplexer
# chains, DVD-compliant ones and files a DVD job must refuse, plus OUT_DIR/manifest.tsv with one
# row per file (tab-separated, header first):
#   file      name inside OUT_DIR
#   chain     the encoder chain that made it
#   verdict   accept (DVD-compliant), or refuse:TEXT where TEXT is part of the reason given
#   tv        PAL or NTSC for accepted files, - otherwise
#   aspect    4:3 or 16:9 for accepted files, - otherwise
#   audio     the audio streams in order, joined by '+' (mp2, ac3, lpcm), - for refused files
# Usage: make_dvd_corpus.sh OUT_DIR [SECONDS]. Files already made are kept.
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=sources.sh
. "$here/sources.sh"

out=${1:?usage: make_dvd_corpus.sh OUT_DIR [SECONDS]}
seconds=${2:-3}
mkdir -p "$out/src" || exit 1
manifest="$out/manifest.tsv"
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
failed=0

make_source "$out/src/pal" 720 576 25 "$seconds" || exit 1
make_source "$out/src/ntsc" 720 480 30000/1001 "$seconds" || exit 1
make_source "$out/src/film" 720 480 24000/1001 "$seconds" || exit 1
make_source "$out/src/sif" 352 240 30000/1001 "$seconds" || exit 1

ff() { ffmpeg -nostdin -v error -y "$@"; }

# row FILE CHAIN VERDICT TV ASPECT AUDIO COMMAND...: runs COMMAND unless FILE exists, then lists
# the file. A chain that fails is reported and left out of the manifest.
row() {
    local file=$1 chain=$2 verdict=$3 tv=$4 aspect=$5 audio=$6
    shift 6
    if [ ! -s "$out/$file" ]; then
        if ! "$@" || [ ! -s "$out/$file" ]; then
            echo "make_dvd_corpus: $file ($chain) could not be made" >&2
            rm -f "$out/$file"
            failed=1
            return
        fi
    fi
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$file" "$chain" "$verdict" "$tv" "$aspect" "$audio" >> "$rows"
}

s=$out/src

# ffmpeg: fdvd FILE SOURCE [options...] encodes SOURCE's picture and sound into OUT_DIR/FILE.
fdvd() {
    local file=$1 src=$2
    shift 2
    ff -i "$s/$src.y4m" -i "$s/$src.wav" "$@" "$out/$file"
}
row ff_pal_ac3.mpg "ffmpeg -target pal-dvd" accept PAL 4:3 ac3 \
    fdvd ff_pal_ac3.mpg pal -target pal-dvd -aspect 4:3
row ff_pal_mp2.mpg "ffmpeg -target pal-dvd, MP2" accept PAL 4:3 mp2 \
    fdvd ff_pal_mp2.mpg pal -target pal-dvd -aspect 4:3 -c:a mp2 -b:a 224k
row ff_ntsc_ac3.mpg "ffmpeg -target ntsc-dvd" accept NTSC 4:3 ac3 \
    fdvd ff_ntsc_ac3.mpg ntsc -target ntsc-dvd -aspect 4:3
row ff_pal_wide.mpg "ffmpeg -target pal-dvd -aspect 16:9" accept PAL 16:9 ac3 \
    fdvd ff_pal_wide.mpg pal -target pal-dvd -aspect 16:9
row ff_ntsc_wide_mp2.mpg "ffmpeg -target ntsc-dvd -aspect 16:9, MP2" accept NTSC 16:9 mp2 \
    fdvd ff_ntsc_wide_mp2.mpg ntsc -target ntsc-dvd -aspect 16:9 -c:a mp2 -b:a 192k
row ff_vob_rates.mpg "ffmpeg -f vob, custom rates" accept PAL 4:3 mp2 \
    fdvd ff_vob_rates.mpg pal -c:v mpeg2video -b:v 8000k -maxrate 9500k -bufsize 1835k -g 12 \
    -aspect 4:3 -c:a mp2 -b:a 384k -ar 48000 -packetsize 2048 -muxrate 10080k -f vob
row ff_two_audio.mpg "ffmpeg -target pal-dvd, MP2 and AC-3" accept PAL 4:3 mp2+ac3 \
    fdvd ff_two_audio.mpg pal -map 0:v -map 1:a -map 1:a -target pal-dvd -aspect 4:3 \
    -c:a:0 mp2 -b:a:0 224k -c:a:1 ac3 -b:a:1 192k
row ff_lpcm.mpg "ffmpeg -target ntsc-dvd, LPCM" accept NTSC 4:3 lpcm \
    fdvd ff_lpcm.mpg ntsc -target ntsc-dvd -aspect 4:3 -b:v 5000k -c:a pcm_s16be

# MPEG-1 video at 352x240 with 48 kHz sound, which DVD-Video carries too.
row ff_mpeg1_sif.mpg "ffmpeg mpeg1video 352x240, MP2 48 kHz, -f dvd" accept NTSC 4:3 mp2 \
    fdvd ff_mpeg1_sif.mpg sif -c:v mpeg1video -b:v 1150k -maxrate 1150k -bufsize 327680 \
    -c:a mp2 -b:a 224k -ar 48000 -f dvd

row ff_mpeg1_cif.mpg "ffmpeg mpeg1video 352x288, MP2 48 kHz, -f dvd" accept PAL 4:3 mp2 \
    fdvd ff_mpeg1_cif.mpg pal -vf scale=352:288 -c:v mpeg1video -b:v 1150k -maxrate 1150k \
    -bufsize 327680 -c:a mp2 -b:a 224k -ar 48000 -f dvd

# A whole file cut after one of its packs: the last pictures and sound end mid-way.
cut_at_pack() {
    local from=$1 to=$2 size
    size=$(stat -c %s "$from") || return 1
    head -c $(((size / 2 / 2048) * 2048)) "$from" > "$to"
}
row ff_cut_pack.mpg "ffmpeg -target pal-dvd, cut at a pack boundary" accept PAL 4:3 mp2 \
    cut_at_pack "$out/ff_pal_mp2.mpg" "$out/ff_cut_pack.mpg"

# mjpegtools: mje SOURCE ASPECT-CODE AUDIO(mp2|ac3) TARGET [mpeg2enc options]
mje() {
    local src=$1 aspect=$2 audio=$3 target=$4
    shift 4
    mpeg2enc -v 0 -f 8 -a "$aspect" "$@" -o "$s/$target.m2v" < "$s/$src.y4m" || return 1
    if [ "$audio" = ac3 ]; then
        ff -i "$s/$src.wav" -c:a ac3 -b:a 192k -f ac3 "$s/$target.audio" || return 1
    else
        mp2enc -v 0 -r 48000 -b 224 -o "$s/$target.audio" < "$s/$src.wav" || return 1
    fi
    mplex -v 0 -f 8 -o "$out/$target.mpg" "$s/$target.m2v" "$s/$target.audio"
}
row mje_pal.mpg "mpeg2enc -f 8, mp2enc, mplex -f 8" accept PAL 4:3 mp2 mje pal 2 mp2 mje_pal
row mje_pulldown.mpg "mpeg2enc -f 8 -p (23.976 with pulldown), mplex -f 8" accept NTSC 4:3 ac3 \
    mje film 2 ac3 mje_pulldown -p
row mje_ntsc_wide.mpg "mpeg2enc -f 8 -a 3, mp2enc, mplex -f 8" accept NTSC 16:9 mp2 \
    mje ntsc 3 mp2 mje_ntsc_wide

# mencoder (its own AC-3 and MP2 encoders do not open with this libavcodec: AC-3 is made
# beforehand and copied, MP2 comes from twolame)
menc() {
    local src=$1 rate=$2 aspect=$3 target=$4 audio=$5
    shift 5
    local sound=(-audiofile "$s/$src.wav" -oac twolame -twolameopts br=224 -srate 48000)
    if [ "$audio" = ac3 ]; then
        ff -i "$s/$src.wav" -c:a ac3 -b:a 192k -f ac3 "$s/$src.ac3" || return 1
        sound=(-audiofile "$s/$src.ac3" -oac copy)
    fi
    mencoder -really-quiet "$s/$src.y4m" "${sound[@]}" -of mpeg -mpegopts "format=dvd:tsaf$*" \
        -ovc lavc \
        -lavcopts "vcodec=mpeg2video:vrc_buf_size=1835:vrc_maxrate=9800:vbitrate=5000:keyint=15:vstrict=0:aspect=$aspect" \
        -vf harddup -ofps "$rate" -o "$out/$target" > /dev/null 2>&1
}
row menc_pal.mpg "mencoder -of mpeg -mpegopts format=dvd" accept PAL 4:3 ac3 \
    menc pal 25 4/3 menc_pal.mpg ac3
row menc_ntsc_wide.mpg "mencoder -of mpeg -mpegopts format=dvd, 16:9, twolame" accept NTSC 16:9 \
    mp2 menc ntsc 30000/1001 16/9 menc_ntsc_wide.mpg mp2
row menc_telecine.mpg "mencoder -mpegopts format=dvd:telecine (23.976)" accept NTSC 4:3 ac3 \
    menc film 24000/1001 4/3 menc_telecine.mpg ac3 :telecine

# GStreamer
gst_psmux() {
    gst-launch-1.0 -q filesrc location="$s/pal.y4m" ! y4mdec ! mpeg2enc format=8 aspect=2 ! \
        mpegvideoparse ! mpegpsmux name=m ! filesink location="$out/gst_psmux.mpg" \
        filesrc location="$s/pal.wav" ! wavparse ! audioconvert ! twolamemp2enc bitrate=224 ! \
        mpegaudioparse ! m. > /dev/null
}
row gst_psmux.mpg "GStreamer mpeg2enc + mpegpsmux" accept PAL 4:3 mp2 gst_psmux
gst_mplex() {
    gst-launch-1.0 -q filesrc location="$s/pal.y4m" ! y4mdec ! mpeg2enc format=8 aspect=3 ! \
        mplex name=m format=8 ! filesink location="$out/gst_mplex.mpg" \
        filesrc location="$s/pal.wav" ! wavparse ! audioconvert ! twolamemp2enc bitrate=192 ! \
        mpegaudioparse ! m. > /dev/null
}
row gst_mplex.mpg "GStreamer mpeg2enc + mplex format=8, 16:9" accept PAL 16:9 mp2 gst_mplex

# Files a DVD job must refuse.
row bad_film_no_pulldown.mpg "ffmpeg mpeg2video 23.976 without pulldown" \
    "refuse:runs at 23.976 frames/s without pulldown flags" - - - \
    fdvd bad_film_no_pulldown.mpg film -target ntsc-dvd -r 24000/1001
row bad_mpeg1_sif.mpg "ffmpeg -target ntsc-vcd (MPEG-1 352x240, 44.1 kHz audio)" \
    "refuse:is sampled at 44.1 kHz, but a DVD needs 48 kHz" - - - \
    ff -i "$s/sif.y4m" -i "$s/sif_44k.wav" -target ntsc-vcd "$out/bad_mpeg1_sif.mpg"
# The first packs dropped: the file begins within a group of pictures, before any sequence header.
mid_stream() {
    local size
    size=$(stat -c %s "$out/ff_pal_mp2.mpg") || return 1
    tail -c $((size - 20 * 2048)) "$out/ff_pal_mp2.mpg" > "$out/bad_mid_stream.mpg"
}
row bad_mid_stream.mpg "ffmpeg -target pal-dvd, first packs cut off" \
    "refuse:starts in the middle of a stream" - - - mid_stream
row bad_ntsc_size_pal_rate.mpg "ffmpeg mpeg2video 720x480 at 25 fps" \
    "refuse:The picture is 720x480 at 25 frames/s" - - - \
    fdvd bad_ntsc_size_pal_rate.mpg ntsc -target pal-dvd -s 720x480 -r 25

{
    printf 'file\tchain\tverdict\ttv\taspect\taudio\n'
    cat "$rows"
} > "$manifest"
exit $failed
