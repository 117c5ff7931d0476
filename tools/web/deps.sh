#!/bin/sh
# Run by tools/web/build-deps inside the toolchain: builds each library the game links from its
# Debian source package into the prefix, static, for WebAssembly with threads. Only the parts the
# game uses are built. A library whose stamp is in the prefix is skipped, so a rerun is instant.
#   deps.sh PREFIX SOURCES JOBS
set -eu
prefix=$1 sources=$2 jobs=$3
work=$prefix.work
mkdir -p "$prefix/lib/pkgconfig" "$work"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=
flags="-O2 -pthread"

# cmake_lib NAME SOURCE-DIR [CMAKE OPTION...]
cmake_lib() {
  name=$1 dir=$2; shift 2
  [ -f "$prefix/.built-$name" ] && return 0
  echo "build-deps: $name" >&2
  rm -rf "$work/$name"
  emcmake cmake -S "$dir" -B "$work/$name" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_POLICY_VERSION_MINIMUM=3.5 \
    "$@" >"$work/$name.log" 2>&1 || { tail -30 "$work/$name.log" >&2; exit 1; }
  cmake --build "$work/$name" -j"$jobs" >>"$work/$name.log" 2>&1 || { tail -30 "$work/$name.log" >&2; exit 1; }
  cmake --install "$work/$name" >>"$work/$name.log" 2>&1 || { tail -30 "$work/$name.log" >&2; exit 1; }
  touch "$prefix/.built-$name"
}

src() { ls -d "$sources"/"$1"-*/ | head -n 1; }

cmake_lib sdl2 "$(src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=ON
cmake_lib bullet "$(src bullet)" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF \
  -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=ON -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
cmake_lib recast "$(src recastnavigation)" -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
  -DRECASTNAVIGATION_EXAMPLES=OFF
cmake_lib freetype "$(src freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_lib harfbuzz "$(src harfbuzz)" -DHB_HAVE_FREETYPE=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
  -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF
# libogg's size checks run test programs, which a cross build cannot: wasm32's sizes are known.
cmake_lib ogg "$(src libogg)" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF -DSIZEOF_INT16=2 -DSIZEOF_UINT16=2 \
  -DSIZEOF_INT32=4 -DSIZEOF_UINT32=4 -DSIZEOF_INT64=8 -DSIZEOF_UINT64=8 -DSIZEOF_SHORT=2 -DSIZEOF_INT=4 \
  -DSIZEOF_LONG=4 -DSIZEOF_LONG_LONG=8 -DHAVE_SIZEOF_INT16=TRUE -DHAVE_SIZEOF_UINT16=TRUE \
  -DHAVE_SIZEOF_INT32=TRUE -DHAVE_SIZEOF_UINT32=TRUE -DHAVE_SIZEOF_INT64=TRUE -DHAVE_SIZEOF_UINT64=TRUE
cmake_lib vorbis "$(src libvorbis)"
# Debian's opus tarball lacks the build-type file its CMake includes; it only sets the default type.
opus=$(src opus)
[ -f "$opus/opus_buildtype.cmake" ] || : >"$opus/opus_buildtype.cmake"
cmake_lib opus "$opus" -DOPUS_BUILD_PROGRAMS=OFF -DOPUS_BUILD_TESTING=OFF -DOPUS_INSTALL_PKG_CONFIG_MODULE=ON
cmake_lib flac "$(src flac)" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF \
  -DBUILD_CXXLIBS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DCMAKE_C_USE_RESPONSE_FILE_FOR_INCLUDES=OFF
cmake_lib sndfile "$(src libsndfile)" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
  -DENABLE_CPACK=OFF -DENABLE_MPEG=OFF -DINSTALL_MANPAGES=OFF -DENABLE_EXTERNAL_LIBS=ON
# Sound goes out through SDL2's audio, which the browser plays; the rest of OpenAL-soft (EFX, the
# loopback device) is as on desktop.
cmake_lib openal "$(src openal-soft)" -DLIBTYPE=STATIC -DALSOFT_UTILS=OFF -DALSOFT_EXAMPLES=OFF \
  -DALSOFT_TESTS=OFF -DALSOFT_INSTALL_CONFIG=OFF -DALSOFT_INSTALL_HRTF_DATA=OFF \
  -DALSOFT_INSTALL_AMBDEC_PRESETS=OFF -DALSOFT_BACKEND_SDL2=ON -DALSOFT_REQUIRE_SDL2=ON \
  -DALSOFT_EMBED_HRTF_DATA=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2"

# FFmpeg: only what plays the intro (Matroska/WebM, VP9 and Vorbis), with scaling and resampling.
if [ ! -f "$prefix/.built-ffmpeg" ]; then
  echo "build-deps: ffmpeg" >&2
  rm -rf "$work/ffmpeg" && mkdir -p "$work/ffmpeg"
  (
    cd "$work/ffmpeg"
    emconfigure "$(src ffmpeg)configure" --prefix="$prefix" --target-os=none --arch=x86_32 \
      --enable-cross-compile --cc=emcc --cxx=em++ --ar=emar --ranlib=emranlib --nm=emnm \
      --extra-cflags="$flags" --extra-ldflags="$flags" --disable-everything --disable-programs \
      --disable-doc --disable-asm --disable-inline-asm --disable-x86asm --disable-network \
      --disable-autodetect --disable-pthreads --disable-debug --disable-avdevice --disable-avfilter \
      --disable-postproc --enable-protocol=file --enable-demuxer=matroska --enable-decoder=vp9,vorbis \
      --enable-parser=vp9,vorbis --enable-swscale --enable-swresample
    make -j"$jobs"
    make install
  ) >"$work/ffmpeg.log" 2>&1 || { tail -30 "$work/ffmpeg.log" >&2; exit 1; }
  touch "$prefix/.built-ffmpeg"
fi
rm -rf "$work"
