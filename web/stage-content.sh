#!/usr/bin/env bash
# Lays out the browser version's content in OUT: the game's assets without the desktop icons, each sound
# as Ogg Vorbis (a fraction of the WAV's size; the engine reads NAME.ogg where no NAME.wav is), and the two
# fonts trimmed to the characters the game can show (printable ASCII plus every other character written in
# the sources or the content).
# Usage: web/stage-content.sh OUT ASSETS FONT FONT_BOLD   (run by the browser build when the assets change)
set -euo pipefail
out=${1:?usage: stage-content.sh OUT ASSETS FONT FONT_BOLD}
assets=${2:?}
font=${3:?}
font_bold=${4:?}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

rm -rf "$out"
mkdir -p "$out/assets/sounds" "$out/fonts"
for entry in "$assets"/*; do
  case $(basename "$entry") in
    icons | sounds) ;;  # the desktop's icons stay out; the sounds are re-encoded below
    *) cp -a "$entry" "$out/assets/" ;;
  esac
done

# 22 kHz mono effects and music loops: quality 2 keeps them clean at about 40 kbit/s. A fixed stream
# number (oggenc draws one) keeps the same sounds the same bytes, so the content keeps its hash.
for wav in "$assets"/sounds/*.wav; do
  oggenc --quiet --quality 2 --serial 1 -o "$out/assets/sounds/$(basename "${wav%.wav}").ogg" "$wav"
done

# The characters the game can show: its texts are in the sources and the content; the replacement
# character stands in for anything else.
python3 - "$out/glyphs.txt" "$root/src" "$assets/resources" <<'PY'
import pathlib, sys
chars = {chr(c) for c in range(0x20, 0x7F)} | {"\ufffd"}
for folder in sys.argv[2:]:
    for f in pathlib.Path(folder).rglob("*"):
        if f.suffix in (".cpp", ".hpp", ".json") and f.is_file():
            chars |= {c for c in f.read_text(encoding="utf-8", errors="ignore") if ord(c) > 0x7F}
pathlib.Path(sys.argv[1]).write_text("".join(sorted(chars)), encoding="utf-8")
PY
for f in "$font" "$font_bold"; do
  # (FontForge's timestamp table goes, with a warning that says so.)
  pyftsubset "$f" --text-file="$out/glyphs.txt" --output-file="$out/fonts/$(basename "$f")" 2>&1 |
    { grep -v "FFTM NOT subset" >&2 || true; }
done
