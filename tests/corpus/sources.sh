#!/usr/bin/env bash
# Raw sources for the encoder corpus: detailed, noisy, moving pictures and a tone with noise, so
# that the encoders meet content that fills their buffers (a still test pattern does not).
# Source this file; it defines:
#   make_source OUT_BASE WIDTH HEIGHT RATE SECONDS
#     writes OUT_BASE.y4m (4:2:0) and OUT_BASE.wav (48 kHz stereo) and OUT_BASE_44k.wav (44.1 kHz)
#     RATE is a frame rate as ffmpeg takes it: 25, 30000/1001, 24000/1001, 15, ...
# Sources already made with the same arguments are reused.

make_source() {
    local base=$1 width=$2 height=$3 rate=$4 seconds=$5
    local stamp="$width $height $rate $seconds"
    if [ -f "$base.y4m" ] && [ -f "$base.wav" ] && [ -f "${base}_44k.wav" ] &&
        [ "$(cat "$base.args" 2>/dev/null)" = "$stamp" ]; then
        return 0
    fi
    ffmpeg -nostdin -v error -y \
        -f lavfi -i "mandelbrot=size=${width}x${height}:rate=${rate},noise=alls=24:allf=t+u" \
        -f lavfi -i "testsrc2=size=${width}x$((height / 4)):rate=${rate}" \
        -filter_complex "[0][1]overlay=x='mod(t*90,${width})':y=$((height / 2))" \
        -t "$seconds" -pix_fmt yuv420p "$base.y4m" || return 1
    ffmpeg -nostdin -v error -y \
        -f lavfi -i "sine=frequency=440:sample_rate=48000,aformat=channel_layouts=stereo" \
        -f lavfi -i "anoisesrc=color=pink:amplitude=0.2:sample_rate=48000" \
        -filter_complex "[0][1]amix=inputs=2,aformat=sample_fmts=s16:channel_layouts=stereo" \
        -t "$seconds" "$base.wav" || return 1
    ffmpeg -nostdin -v error -y -i "$base.wav" -ar 44100 "${base}_44k.wav" || return 1
    echo "$stamp" > "$base.args"
}
