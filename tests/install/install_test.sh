#!/usr/bin/env bash
# Installs the built game into a scratch prefix, and packages it as a .deb unpacked into a scratch root; checks
# the installed tree with the desktop validators and plays each copy headless from an unrelated folder.
# Usage: install_test.sh BUILD_DIR CMAKE CPACK
set -euo pipefail
build=$1 cmake=$2 cpack=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
unset ARROWDASH_ASSETS

mkdir -p "$work/elsewhere"
cat >"$work/elsewhere/script.txt" <<'SCRIPT'
frames 2
key down
key return
wait 0.5
dump prefs
screenshot shot.png
SCRIPT

# Plays level 1's entry by keyboard with the program at $1, which must take its content from $2.
play() {
  local program=$1 content=$2 name=$3
  (cd "$work/elsewhere" && "$program" --headless --data-dir "$work/data-$name" --script script.txt \
    >"$work/$name.out" 2>"$work/$name.err") || fail "$name: exit $? $(cat "$work/$name.err")"
  grep -qF "game content from $content" "$work/$name.err" || fail "$name: content not from $content"
  if grep -qi "error" "$work/$name.err"; then fail "$name: errors in the log: $(cat "$work/$name.err")"; fi
  grep -q '"ValuePlayLevel":{"kind":"int","value":0}' "$work/$name.out" || fail "$name: level 1 not entered"
  [ -s "$work/elsewhere/shot.png" ] || fail "$name: no screenshot"
  rm "$work/elsewhere/shot.png"
}

# Every file a desktop expects, and both validators content; the program (in $2: bin or games) stripped.
check_tree() {
  local root=$1 bindir=$2
  for file in "$bindir/arrowdash" share/arrowdash/settings.json share/arrowdash/resources/Levels/Level1/Level1.json \
    share/arrowdash/sprites/sprites.json share/applications/arrowdash.desktop \
    share/metainfo/arrowdash.metainfo.xml share/man/man6/arrowdash.6.gz share/doc/arrowdash/copyright \
    share/doc/arrowdash/changelog.gz; do
    [ -e "$root/$file" ] || fail "missing $root/$file"
  done
  if readelf -S "$root/$bindir/arrowdash" | grep -qE '\.debug_|\.symtab'; then
    fail "$root/$bindir/arrowdash is not stripped"
  fi
  man -l "$root/share/man/man6/arrowdash.6.gz" >/dev/null 2>"$work/man.err" || fail "the manual page: $(cat "$work/man.err")"
  [ ! -s "$work/man.err" ] || fail "the manual page: $(cat "$work/man.err")"
  for size in 16 24 32 48 64 128 256 512; do
    [ -s "$root/share/icons/hicolor/${size}x${size}/apps/arrowdash.png" ] || fail "missing the ${size}px icon"
  done
  [ ! -e "$root/share/arrowdash/icons" ] || fail "the icons belong under share/icons only"
  desktop-file-validate "$root/share/applications/arrowdash.desktop" || fail "desktop-file-validate"
  appstreamcli validate --no-net --pedantic "$root/share/metainfo/arrowdash.metainfo.xml" >/dev/null ||
    fail "appstreamcli validate: $(appstreamcli validate --no-net --pedantic "$root/share/metainfo/arrowdash.metainfo.xml")"
}

# 1. cmake --install into a prefix.
"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null
check_tree "$work/prefix" bin
play "$work/prefix/bin/arrowdash" "$work/prefix/share/arrowdash" prefix

# A copy of the program alone finds no content, says so, and runs with ARROWDASH_ASSETS or --assets.
mkdir -p "$work/lonely"
cp "$work/prefix/bin/arrowdash" "$work/lonely/"
if (cd "$work/elsewhere" && "$work/lonely/arrowdash" --headless --script script.txt >/dev/null 2>"$work/lonely.err"); then
  fail "a program with no content beside it started"
fi
grep -q "no game content beside the program" "$work/lonely.err" || fail "no clear error: $(cat "$work/lonely.err")"
ARROWDASH_ASSETS="$work/prefix/share/arrowdash" play "$work/lonely/arrowdash" "$work/prefix/share/arrowdash" env
if "$work/lonely/arrowdash" --headless --assets "$work/elsewhere" 2>"$work/bad.err"; then
  fail "--assets with no content was taken"
fi
grep -q -- "--assets '$work/elsewhere' holds no game content" "$work/bad.err" || fail "bad --assets: $(cat "$work/bad.err")"

# 2. The .deb: runtime library packages as dependencies, no development packages; unpacked into a root.
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null
deb=$(ls "$work"/pkg/arrowdash_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for pkg in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libsdl2-image-2.0-0 libbox2d2 libsqlite3-0 \
  fonts-dejavu-core; do
  [[ ", $depends," == *", $pkg"[\ ,]* ]] || fail "the .deb does not depend on $pkg: $depends"
done
[[ "$depends" != *-dev* ]] || fail "the .deb depends on a development package: $depends"
size=$(stat -c %s "$deb")
((size <= 6 * 1024 * 1024)) || fail "the .deb is $size bytes, more than 6 MiB"
# Lintian finds nothing to warn about (its informational and pedantic notes aside).
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.out" 2>&1 ||
  fail "lintian: $(cat "$work/lintian.out")"
if grep -qE '^[EW]: ' "$work/lintian.out"; then fail "lintian: $(cat "$work/lintian.out")"; fi
dpkg-deb -x "$deb" "$work/root"
check_tree "$work/root/usr" games
play "$work/root/usr/games/arrowdash" "$work/root/usr/share/arrowdash" deb

# 3. With a web address the AppStream file lists the homepage and the screenshots, and still validates.
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
"$cmake" -DIN="$source_dir/desktop/arrowdash.metainfo.xml.in" -DOUT="$work/web.metainfo.xml" \
  -DSHOTS="$source_dir/desktop/screenshots.txt" -DDOCS="$source_dir/docs/screenshots" \
  -DHOMEPAGE=https://arrowdash.test/ -P "$source_dir/desktop/metainfo.cmake" || fail "metainfo.cmake"
grep -q '<url type="homepage">https://arrowdash.test/</url>' "$work/web.metainfo.xml" || fail "no homepage"
grep -q '<image>https://arrowdash.test/screenshots/level1.png</image>' "$work/web.metainfo.xml" ||
  fail "no screenshots"
appstreamcli validate --no-net --pedantic "$work/web.metainfo.xml" >/dev/null ||
  fail "appstreamcli validate (web): $(appstreamcli validate --no-net --pedantic "$work/web.metainfo.xml")"
echo "installed, packaged and played: $(basename "$deb") ($size bytes) depends on $depends; lintian: $(grep -c . "$work/lintian.out") notes"
