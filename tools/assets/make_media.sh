#!/usr/bin/env bash
# Makes the sound effects (assets/audio/), the game-result videos
# (assets/video/) and the media test clips (tests/data/media/) from synthesis
# alone: sox for the sounds, ffmpeg's filter graphs for the pictures.
#
#   bash tools/assets/make_media.sh [repository root]
#
# Output is repeatable: sox runs with a fixed seed (-R), ffmpeg encodes
# single-threaded with bit-exact flags and without metadata.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
audio="$root/assets/audio"
video="$root/assets/video"
clips="$root/tests/data/media"
mkdir -p "$audio" "$video" "$clips"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sox() { command sox -R -V1 "$@"; }
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
exact=(-fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1 -threads 1)

rate=44100
mp3() {  # wav → mp3, mono, no tags
  ff -i "$1" "${exact[@]}" -ac 1 -c:a libmp3lame -b:a 64k -id3v2_version 0 -write_xing 0 "$2"
}

# A wood click: a narrow noise burst and a short high partial.
sox -n -r $rate -c 1 "$work/click_noise.wav" synth 0.09 pinknoise band 2200 700 fade q 0.001 0.09 0.085 gain -4
sox -n -r $rate -c 1 "$work/click_tone.wav" synth 0.09 sine 1250 fade q 0.001 0.09 0.088 gain -12
sox -m "$work/click_noise.wav" "$work/click_tone.wav" "$work/move.wav" pad 0 0.05 norm -3
mp3 "$work/move.wav" "$audio/move.mp3"

# Two knocks: low thumps 110 ms apart.
sox -n -r $rate -c 1 "$work/knock.wav" synth 0.12 sine 240:140 fade q 0.001 0.12 0.11 overdrive 4 gain -6
sox "$work/knock.wav" "$work/knock.wav" "$work/capture.wav" pad 0 0.05 norm -3
mp3 "$work/capture.wav" "$audio/capture.mp3"

# A gong tap: inharmonic partials, quick decay.
sox -n -r $rate -c 1 "$work/check.wav" synth 0.7 sine 660 sine 1013 sine 1587 remix - fade q 0.002 0.7 0.65 norm -3
mp3 "$work/check.wav" "$audio/check.mp3"

# A low gong: long decay with a slow beat.
sox -n -r $rate -c 1 "$work/game_end.wav" synth 1.3 sine 98 sine 101 sine 196 sine 293 remix - \
  fade q 0.005 1.3 1.2 tremolo 3 20 norm -3
mp3 "$work/game_end.wav" "$audio/game_end.mp3"

# Rising bells: four notes of a major chord.
notes=""
for f in 784 988 1175 1568; do
  sox -n -r $rate -c 1 "$work/bell_$f.wav" synth 0.26 sine $f sine $((f * 2)) remix - fade q 0.002 0.26 0.2
  notes="$notes $work/bell_$f.wav"
done
# shellcheck disable=SC2086
sox $notes "$work/win.wav" reverb 30 norm -3 trim 0 1.3
mp3 "$work/win.wav" "$audio/win.mp3"

# Falling tones: a minor line downwards.
notes=""
for f in 440 415 349 294; do
  sox -n -r $rate -c 1 "$work/fall_$f.wav" synth 0.28 triangle $f fade q 0.01 0.28 0.12
  notes="$notes $work/fall_$f.wav"
done
# shellcheck disable=SC2086
sox $notes "$work/lose.wav" lowpass 2000 norm -3 trim 0 1.2
mp3 "$work/lose.wav" "$audio/lose.mp3"

# A tick.
sox -n -r $rate -c 1 "$work/click.wav" synth 0.035 square 2600 fade q 0.0005 0.035 0.03 highpass 800 pad 0 0.04 norm -6
mp3 "$work/click.wav" "$audio/click.mp3"

# The videos are drawn at half size and scaled up: the shapes are soft, and
# the files stay small.
size=360
fps=25
h264=(-c:v libx264 -preset slow -tune animation -crf 30 -pix_fmt yuv420p -g 50 -x264-params threads=1)
aac=(-c:a aac -b:a 64k -ac 2)

# Win: a gold burst with turning rays and sparks flying outwards, over dark.
win_expr_y='clip(16+ 230*exp(-pow((hypot(X-180,Y-180)-T*60)/(30+T*6),2))*exp(-T/3.5)
  + 120*exp(-hypot(X-180,Y-180)/(40+T*25))*(0.6+0.4*cos(12*atan2(Y-180,X-180)+T*1.3))
  + 200*pow(max(0,cos(29*atan2(Y-180,X-180))*cos(hypot(X-180,Y-180)/6-T*14)),24)*exp(-T/4), 16, 235)'
# The chroma planes are half size: their centre is (90, 90).
win_glow='(exp(-pow((hypot(X-90,Y-90)*2-T*60)/(40+T*6),2))+0.8*exp(-hypot(X-90,Y-90)*2/(60+T*25)))'
win_expr_u="clip(128-70*${win_glow},16,240)"
win_expr_v="clip(128+30*${win_glow},16,240)"
sox -n -r $rate -c 2 "$work/win_track.wav" synth 7 sine 196 sine 294 sine 392 remix 1,2,3 1,2,3 \
  fade q 0.8 7 3 tremolo 5 15 gain -14
ff -f lavfi -i "color=c=black:s=${size}x${size}:r=${fps}:d=7,format=yuv420p,geq=lum='${win_expr_y}':cb='${win_expr_u}':cr='${win_expr_v}',scale=720:720:flags=bicubic" \
  -i "$work/win_track.wav" "${exact[@]}" "${h264[@]}" "${aac[@]}" -t 7 -movflags +faststart "$video/win.mp4"

# Lose: red smoke drifting up and ash falling, fading to dark.
lose_expr_y='clip(20 + 70*(0.5+0.2*sin(X/23+T*0.7)+0.2*sin(Y/17+T*1.9+sin(X/41))+0.1*sin((X+Y)/9-T*2.3))*(1-Y/520)*exp(-T/9)
  + 170*pow(max(0,sin(X*0.31+3*sin(X*0.05))*sin((Y-T*22)*0.27+5*sin(X*0.11))),90), 16, 235)'
lose_expr_u='clip(118-10*sin(Y/31+T),16,240)'
lose_expr_v='clip(150+40*(1-Y/400)*exp(-T/8)+8*sin(X/19-T*1.3),16,240)'
sox -n -r $rate -c 2 "$work/lose_track.wav" synth 9 brownnoise synth 9 sine amod 0.3 \
  lowpass 400 fade q 1 9 3 gain -10
ff -f lavfi -i "color=c=black:s=${size}x${size}:r=${fps}:d=9,format=yuv420p,geq=lum='${lose_expr_y}':cb='${lose_expr_u}':cr='${lose_expr_v}',scale=720:720:flags=bicubic" \
  -i "$work/lose_track.wav" "${exact[@]}" "${h264[@]}" "${aac[@]}" -t 9 -movflags +faststart "$video/lose.mp4"

# Test clips: 1.5 s with sound; an elementary stream that states no duration;
# a file that is no video at all.
sox -n -r $rate -c 2 "$work/short_track.wav" synth 1.5 sine 440 gain -20
ff -f lavfi -i "testsrc2=s=160x160:r=${fps}:d=1.5" -i "$work/short_track.wav" "${exact[@]}" \
  -c:v libx264 -preset veryfast -crf 35 -pix_fmt yuv420p -x264-params threads=1 "${aac[@]}" -t 1.5 "$clips/short_1500ms.mp4"
ff -f lavfi -i "testsrc2=s=160x160:r=${fps}:d=2" "${exact[@]}" \
  -c:v libx264 -preset veryfast -crf 35 -pix_fmt yuv420p -x264-params threads=1 -f h264 "$clips/no_duration.h264"
printf 'ftyp\0\0\0\0this is not a video file, only text made to look like one\n' > "$clips/broken.mp4"

ls -l "$audio" "$video" "$clips"
