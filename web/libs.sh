#!/usr/bin/env bash
# Builds the libraries of the browser version (SDL2 and its satellites, FreeType, libpng, zlib, SQLite,
# Box2D, nlohmann_json) for WebAssembly from Debian's source packages, into a prefix under the cache.
# Usage: web/libs.sh PREFIX   (called by web/build.sh, which decides when the prefix is stale)
# Emscripten's own ports download their sources at build time; Debian's source archive is the one place
# these sources come from here. Its address is read from this machine's apt sources, never written down.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
prefix=${1:?usage: web/libs.sh PREFIX}
cache=$(dirname "$prefix")
jobs=${ARROWDASH_JOBS:-$(nproc)}
work=$cache/work
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/parts" "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src" "$prefix"

# --- sources -------------------------------------------------------------------------------------------
# deb-src entries for the archive this machine installs its binary packages from (the security suite is
# left out: its source indexes are not always mirrored, and the point releases are what we build).
deb_src_entries() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
      {
        types = ""; uris = ""; suites = ""; comps = ""; key = ""
        for (i = 1; i <= NF; i++) {
          line = $i; if (line ~ /^#/) continue
          split(line, kv, ":"); name = kv[1]; sub(/^[^:]*:[ \t]*/, "", line)
          if (name == "Types") types = line; else if (name == "URIs") uris = line
          else if (name == "Suites") suites = line; else if (name == "Components") comps = line
          else if (name == "Signed-By") key = line
        }
        if (types !~ /(^| )deb( |$)/ || uris == "") next
        out = ""; n = split(suites, s, " ")
        for (j = 1; j <= n; j++) if (s[j] !~ /-security$/) out = out " " s[j]
        if (out == "") next
        printf "Types: deb-src\nURIs: %s\nSuites:%s\nComponents: %s\n", uris, out, comps
        if (key != "") printf "Signed-By: %s\n", key
        printf "\n"
      }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" && $0 !~ /-security/ { $1 = "deb-src"; print }' "$f"
  done
}
deb_src_entries >"$work/apt/parts/web-src.sources"
grep -q '^deb-src\|^Types: deb-src' "$work/apt/parts/web-src.sources" || {
  echo "web/libs.sh: no Debian archive found in /etc/apt sources to take the source packages from" >&2
  exit 1
}
# A .list file must hold one-line entries and a .sources file stanzas: keep each kind in its own file.
grep '^deb-src ' "$work/apt/parts/web-src.sources" >"$work/apt/parts/web-src.list" || true
sed -i '/^deb-src /d' "$work/apt/parts/web-src.sources"
cat >"$work/apt/apt.conf" <<CONF
Dir::Etc::sourcelist "/dev/null";
Dir::Etc::sourceparts "$work/apt/parts";
Dir::State::Lists "$work/apt/lists";
Dir::Cache "$work/apt/cache";
APT::Sandbox::User "$(id -un)";
CONF
export APT_CONFIG=$work/apt/apt.conf
apt-get update -qq
packages=(libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer freetype libpng1.6 zlib sqlite3 box2d nlohmann-json3)
(cd "$work/src" && apt-get source -qq "${packages[@]}" >/dev/null)
unset APT_CONFIG
srcdir() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n 1; }

# --- libraries -----------------------------------------------------------------------------------------
export NODE_PATH=/usr/share/nodejs   # emcc's JS helpers (acorn) are Debian node modules
export EMSDK_PYTHON=/usr/bin/python3
unset EM_CONFIG
toolchain=$here/toolchain/arrowdash-web.cmake

cm() {  # cm NAME SRC [cmake args...]: configure, build and install one CMake project into the prefix
  local name=$1 src=$2; shift 2
  cmake -S "$src" -B "$work/build/$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DARROWDASH_WEB_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log"
  cmake --build "$work/build/$name" -j"$jobs" >>"$work/$name.log"
  cmake --install "$work/build/$name" >>"$work/$name.log"
}

step() {  # step NAME COMMAND...: runs a build step in a subshell, with its time, and the log's tail on failure
  local name=$1 t0=$SECONDS
  shift
  if ! ("$@") >>"$work/$name.log" 2>&1; then
    echo "web/libs.sh: $name failed; the end of $work/$name.log:" >&2
    tail -n 30 "$work/$name.log" >&2
    exit 1
  fi
  echo "  $name: $((SECONDS - t0)) s"
}

zlib() {  # the dfsg tarball lacks win32/zlib1.rc, which zlib's CMakeLists wants: use its configure
  cp -a "$(srcdir zlib)" "$work/build/zlib" && cd "$work/build/zlib"
  emconfigure ./configure --static --prefix="$prefix"
  emmake make -j"$jobs" libz.a
  mkdir -p "$prefix/lib" "$prefix/include" && cp libz.a "$prefix/lib/" && cp zlib.h zconf.h "$prefix/include/"
}

sqlite() {  # Debian ships the full tree: make the amalgamation with the host compiler and tclsh
  mkdir -p "$work/build/sqlite" && cd "$work/build/sqlite"
  "$(srcdir sqlite3)/configure" --disable-tcl
  make -j"$jobs" sqlite3.c
  emcc -O2 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_MEMSTATUS=0 -c sqlite3.c -o sqlite3.o
  emar rcs libsqlite3.a sqlite3.o
  cp libsqlite3.a "$prefix/lib/" && cp sqlite3.h sqlite3ext.h "$prefix/include/"
}

sdl_aliases() {  # static-only builds of SDL2_ttf/_image/_mixer export only NAME::NAME-static
  local lib file
  for lib in SDL2_ttf SDL2_image SDL2_mixer; do
    file=$prefix/lib/cmake/$lib/${lib}Config.cmake
    cat >>"$file" <<CMAKE

# The static-only build exports ${lib}::${lib}-static; give it the usual name too.
if(TARGET ${lib}::${lib}-static AND NOT TARGET ${lib}::${lib})
  add_library(${lib}::${lib} INTERFACE IMPORTED)
  set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES "${lib}::${lib}-static")
endif()
CMAKE
  done
}

mkdir -p "$work/build"
step zlib zlib
step libpng cm libpng "$(srcdir libpng1.6)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DPNG_HARDWARE_OPTIMIZATIONS=OFF
# FT_REQUIRE_ZLIB: otherwise FreeType links its bundled zlib, whose symbols clash with libz.a
step freetype cm freetype "$(srcdir freetype)" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BROTLI=ON
step sdl2 cm sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
step sdl2_ttf cm sdl2_ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF
step sdl2_image cm sdl2_image "$(srcdir libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_SVG=OFF
step sdl2_mixer cm sdl2_mixer "$(srcdir libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON
step box2d cm box2d "$(srcdir box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
  -DBOX2D_BUILD_DOCS=OFF
step nlohmann cm nlohmann "$(srcdir nlohmann-json3)" -DJSON_BuildTests=OFF -DJSON_Install=ON
step sqlite sqlite
sdl_aliases
rm -rf "$work/build" "$work/src" "$work/apt"
