#!/usr/bin/env bash
# The cockpit sounds the main gauge module plays, generated for the panel host:
# spoken callouts and warnings with espeak-ng, tones and mechanical sounds
# with sox. Every file is mono 16-bit PCM at 22050 Hz, levelled to the RMS of
# its kind (kind_level below: the voice and the warnings loudest, the tones
# below them, the clicks and mechanical sounds well below) with peaks at most
# -1 dBFS. sox runs in repeatable mode and without dither, so the same tools
# give the same bytes on every run.
#
#   soundgen.sh --names           the file names, one a line (without .wav)
#   soundgen.sh ROOT NAME...      writes ROOT/sound/TOVRIX/NAME.wav for each NAME
set -euo pipefail

readonly rate=22050
readonly names=(
  ZV4MIN ZV4500 ZV4100 ZV450 ZV430 ZV410
  ZV4GLIDE ZV4SINKRT ZV4WPULLUP ZV4Terrain ZV4TPULLUP
  ZV4FlapsUp ZV4SlatsE ZV4Flaps5 ZV4Flaps15 ZV4Flaps28 ZV4Flaps35 ZV4Flaps50
  ZV4beep ZV4Signs ZV4Bus ZV4Click1 ZV4Click2 ZV4Click3 ZV4ClickR ZV4Rtr
  ZV4GearUpLck ZV4GeardnLck ZV4SpoilExt Zv4SplExt ZV4Park ZV4Parkrel
  ZV4STLL ZV4OVSPD ZV4FIRETST
)

if [ "${1:-}" = "--names" ]; then
  printf '%s\n' "${names[@]}"
  exit 0
fi
root=${1:?usage: soundgen.sh ROOT NAME... | --names}
shift
out_dir="$root/sound/TOVRIX"
mkdir -p "$out_dir"
work=$(mktemp -d "$out_dir/.soundgen.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Sound building blocks. Each writes a mono file at the common rate; the
# effects after the synth shape it.
synth() {  # OUT CHANNELS EFFECT... (several tones in CHANNELS channels are mixed to one)
  local out=$1 channels=$2
  shift 2
  sox -R -D -r "$rate" -c "$channels" -n -c 1 -b 16 "$out" "$@"
}
say() {  # OUT TEXT: a calm male voice at a measured pace, from its first sound to its last
  # The silence espeak-ng leaves at either end is cut, and the voice pressed
  # as a warning system's is (fast attack, 5 ms look-ahead, about 3:1 above
  # -50 dB), so that the words carry at the voice's level without their peaks
  # passing -1 dBFS.
  espeak-ng -v en-us -s 155 -p 35 -w "$work/voice.wav" "$2"
  sox -R -D "$work/voice.wav" -r "$rate" -c 1 -b 16 "$1" \
    silence 1 0.005 0.3% reverse silence 1 0.005 0.3% reverse \
    compand 0.0002,0.05 -70,-70,-50,-30,-20,-15,0,-12 0 -90 0.005
}
mix() { sox -R -D -m "${@:2}" "$1"; }    # OUT IN...: layers played together
chain() { sox -R -D "${@:2}" "$1"; }     # OUT IN...: one after the other
click() {  # OUT LENGTH LOW HIGH: a dry switch click, band-limited noise
  synth "$1" 1 synth "$2" whitenoise vol 0.5 sinc "$3-$4" fade q 0.0005 "$2" "$(awk "BEGIN { print $2 * 0.8 }")"
}
thump() {  # OUT LENGTH FROM TO: a heavy metal thump, a falling sine with a noise edge
  synth "$work/thump_body.wav" 1 synth "$2" sine "$3:$4" fade q 0.002 "$2" "$(awk "BEGIN { print $2 - 0.004 }")"
  synth "$work/thump_edge.wav" 1 synth 0.05 brownnoise vol 0.5 lowpass 900 fade q 0.001 0.05 0.045
  mix "$1" "$work/thump_body.wav" "$work/thump_edge.wav"
}
bell() {  # OUT: one strike of the fire bell, inharmonic partials that ring off
  synth "$1" 3 synth 0.1 sine 950 sine 1390 sine 2210 remix - fade q 0.001 0.1 0.095
}

# How each file is made; a looping warning ends on a pause so that its
# repeats keep a speaking cadence, and its tone loops have a whole number of
# cycles so that they join without a click.
make() {
  local name=$1 raw="$work/raw.wav"
  case "$name" in
  ZV4MIN) say "$raw" "minimums" ;;
  ZV4500) say "$raw" "five hundred" ;;
  ZV4100) say "$raw" "one hundred" ;;
  ZV450) say "$raw" "fifty" ;;
  ZV430) say "$raw" "thirty" ;;
  ZV410) say "$raw" "ten" ;;
  ZV4GLIDE) say "$work/v.wav" "glide slope"; chain "$raw" "$work/v.wav" "$(pause 0.7)" ;;
  ZV4SINKRT) say "$work/v.wav" "sink rate"; chain "$raw" "$work/v.wav" "$(pause 0.8)" ;;
  ZV4WPULLUP)
    synth "$work/whoop.wav" 1 synth 0.32 sine 450:1100 fade q 0.02 0.32 0.06 pad 0 0.06
    say "$work/v.wav" "pull up"
    chain "$raw" "$work/whoop.wav" "$work/whoop.wav" "$work/v.wav" "$(pause 0.6)" ;;
  ZV4Terrain) say "$work/v.wav" "terrain"; chain "$raw" "$work/v.wav" "$(pause 0.8)" ;;
  ZV4TPULLUP) say "$work/v.wav" "terrain, pull up"; chain "$raw" "$work/v.wav" "$(pause 0.7)" ;;
  ZV4FlapsUp) say "$raw" "flaps up" ;;
  ZV4SlatsE) say "$raw" "slats extended" ;;
  ZV4Flaps5) say "$raw" "flaps five" ;;
  ZV4Flaps15) say "$raw" "flaps fifteen" ;;
  ZV4Flaps28) say "$raw" "flaps twenty eight" ;;
  ZV4Flaps35) say "$raw" "flaps thirty five" ;;
  ZV4Flaps50) say "$raw" "flaps fifty" ;;
  ZV4beep)  # the altitude-alert tone: a C major chord
    synth "$raw" 3 synth 1.0 sine 523.25 sine 659.26 sine 783.99 remix - fade q 0.01 1.0 0.3 ;;
  ZV4Signs)  # the cabin signs chime: a high and a low tone that ring off
    synth "$work/hi.wav" 2 synth 1.6 sine 987.77 sine 1975.5 remix - fade l 0.004 1.6 1.55
    synth "$work/lo.wav" 2 synth 1.6 sine 783.99 sine 1567.98 remix - fade l 0.004 1.6 1.55 pad 0.45 0
    mix "$raw" "$work/hi.wav" "$work/lo.wav" ;;
  ZV4Bus)  # a bus transfer: a relay clack, then a transformer hum that dies away
    click "$work/clack.wav" 0.03 300 2500
    synth "$work/hum.wav" 2 synth 0.5 sine 400 sine 800 remix - fade q 0.01 0.5 0.45 vol 0.4 pad 0.02 0
    mix "$raw" "$work/clack.wav" "$work/hum.wav" ;;
  ZV4Click1) click "$work/c.wav" 0.012 1500 6000; chain "$raw" "$work/c.wav" "$(pause 0.08)" ;;
  ZV4Click2) click "$work/c.wav" 0.018 800 3500; chain "$raw" "$work/c.wav" "$(pause 0.08)" ;;
  ZV4Click3)  # a push button: press and release
    click "$work/c.wav" 0.012 1200 5000
    synth "$work/r.wav" 1 synth 0.012 whitenoise vol 0.5 sinc 2000-7000 fade q 0.0005 0.012 0.01 vol 0.5
    chain "$raw" "$work/c.wav" "$(pause 0.07)" "$work/r.wav" "$(pause 0.08)" ;;
  ZV4ClickR)  # a rotary switch: three quick detents
    click "$work/d.wav" 0.006 2500 8000
    chain "$raw" "$work/d.wav" "$(pause 0.03)" "$work/d.wav" "$(pause 0.03)" "$work/d.wav" "$(pause 0.08)" ;;
  ZV4Rtr)  # a gyro rotor spinning up
    synth "$raw" 2 synth 2.0 sine 80:700 sine 160:1400 remix - tremolo 35 20 fade h 0.3 2.0 0.6 ;;
  ZV4GearUpLck) thump "$raw" 0.35 90 45 ;;
  ZV4GeardnLck)  # two uplocks let go, then the downlock: two thumps
    thump "$work/t1.wav" 0.2 110 60
    thump "$work/t2.wav" 0.4 80 40
    chain "$raw" "$work/t1.wav" "$(pause 0.1)" "$work/t2.wav" ;;
  ZV4SpoilExt)  # spoiler panels rising: a long hydraulic whoosh
    synth "$raw" 1 synth 1.4 pinknoise vol 0.5 sinc 300-1500 fade h 0.35 1.4 0.6 ;;
  Zv4SplExt)  # ground spoilers: a shorter surge that ends on a thud
    synth "$work/surge.wav" 1 synth 0.6 brownnoise vol 0.5 sinc 150-900 fade h 0.15 0.6 0.2
    thump "$work/t.wav" 0.2 70 45
    chain "$raw" "$work/surge.wav" "$work/t.wav" ;;
  ZV4Park)  # the parking brake handle ratchets up and locks
    click "$work/r.wav" 0.008 1500 5000
    click "$work/l.wav" 0.03 400 3000
    chain "$raw" "$work/r.wav" "$(pause 0.04)" "$work/r.wav" "$(pause 0.04)" "$work/r.wav" \
      "$(pause 0.04)" "$work/r.wav" "$(pause 0.05)" "$work/l.wav" "$(pause 0.1)" ;;
  ZV4Parkrel)  # the pawl lets go and the brakes bleed off
    click "$work/l.wav" 0.03 400 3000
    synth "$work/hiss.wav" 1 synth 0.5 whitenoise vol 0.5 sinc 2000-8000 fade q 0.02 0.5 0.4 vol 0.3
    chain "$raw" "$work/l.wav" "$work/hiss.wav" ;;
  ZV4STLL)  # the stick shaker: a low rattle at 17 Hz, one second a loop
    synth "$raw" 1 synth 1.0 brownnoise vol 0.5 lowpass 300 tremolo 17 100 ;;
  ZV4OVSPD)  # the overspeed clacker: eight clacks a second, each a click on a short buzzing body
    click "$work/c.wav" 0.012 1000 4000
    synth "$work/body.wav" 1 synth 0.06 square 520 vol 0.5 lowpass 2500 fade q 0.001 0.06 0.055
    mix "$work/clack.wav" "$work/c.wav" "$work/body.wav"
    synth "$work/gap.wav" 1 trim 0 0.065
    chain "$work/one.wav" "$work/clack.wav" "$work/gap.wav"
    chain "$raw" "$work/one.wav" "$work/one.wav" "$work/one.wav" "$work/one.wav" \
      "$work/one.wav" "$work/one.wav" "$work/one.wav" "$work/one.wav" ;;
  ZV4FIRETST)  # the fire bell: ten strikes a second
    bell "$work/b.wav"
    chain "$raw" "$work/b.wav" "$work/b.wav" "$work/b.wav" "$work/b.wav" "$work/b.wav" \
      "$work/b.wav" "$work/b.wav" "$work/b.wav" "$work/b.wav" "$work/b.wav" ;;
  *) echo "soundgen.sh: no sound named $name" >&2; return 1 ;;
  esac
  local gain
  gain=$(level "$raw" "$(kind_level "$name")") || { echo "soundgen.sh: $name: $gain" >&2; return 1; }
  sox -R -D "$raw" -r "$rate" -c 1 -b 16 -e signed-integer "$work/$name.wav" gain "$gain"
  mv -f "$work/$name.wav" "$out_dir/$name.wav"
}

# The RMS level of each kind of sound, dBFS (docs/sounds.md gives the reasons):
# the voice and the warnings that call for action loudest, the attention
# tones 6 dB below, the switches and the aircraft's own mechanical sounds
# 12 dB below the voice.
kind_level() {
  case "$1" in
  ZV4MIN | ZV4500 | ZV4100 | ZV450 | ZV430 | ZV410 | ZV4GLIDE | ZV4SINKRT | ZV4WPULLUP | ZV4Terrain | \
    ZV4TPULLUP | ZV4FlapsUp | ZV4SlatsE | ZV4Flaps5 | ZV4Flaps15 | ZV4Flaps28 | ZV4Flaps35 | ZV4Flaps50)
    echo -18 ;;                                     # voice: the spoken callouts and warnings
  ZV4STLL | ZV4OVSPD | ZV4FIRETST) echo -18 ;;    # warning: stick shaker, overspeed clacker, fire bell
  ZV4beep | ZV4Signs) echo -24 ;;                 # tone: the altitude alert and the signs chime
  ZV4Click1 | ZV4Click2 | ZV4Click3 | ZV4ClickR | ZV4Rtr | ZV4Bus | ZV4GearUpLck | ZV4GeardnLck | \
    ZV4SpoilExt | Zv4SplExt | ZV4Park | ZV4Parkrel)
    echo -30 ;;                                     # mechanical: switches, rotor, relays, gear, spoilers, brake
  *) echo "soundgen.sh: $1 has no kind" >&2; return 1 ;;
  esac
}

# The gain that brings a sound to its kind's RMS level (dBFS, the second
# argument) with its peaks at most -1 dBFS. A sound whose peaks stand too
# high for its loudness (more than 1 dB short of its level at -1 dBFS) is an
# error: its recipe needs a denser sound or a pressed one.
level() {
  sox "$1" -n stat 2>&1 | awk -v target="$2" '
    /^Maximum amplitude/ { peak = $3 } /^Minimum amplitude/ { if (-$3 > peak) peak = -$3 }
    /^RMS +amplitude/ { rms = $3 }
    END {
      if (rms <= 0 || peak <= 0) { print "silent"; exit 1 }
      by_rms = target - 20 * log(rms) / log(10); by_peak = -1 - 20 * log(peak) / log(10)
      if (by_peak < by_rms - 1) {
        printf "peaks %.1f dB over its RMS: at -1 dBFS it is %.1f dB short of %s dBFS RMS\n",
          20 * log(peak / rms) / log(10), by_rms - by_peak, target
        exit 1
      }
      printf "%.2f\n", by_rms < by_peak ? by_rms : by_peak
    }'
}

# A file of silence, made once per length; prints its path.
pause() {
  local file="$work/pause_$1.wav"
  [ -f "$file" ] || synth "$file" 1 trim 0 "$1"
  echo "$file"
}

for name in "$@"; do make "$name"; done
