# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by scripts/run and scripts/test: install what is missing, configure, build.
# Sourced, not run.

ZELBRIN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZELBRIN_BUILD="${ZELBRIN_BUILD:-$ZELBRIN_ROOT/build}"

# Debian 12 / Ubuntu packages: what building and running the program takes, then what
# the tests, the benches and the Windows cross-build add.
ZELBRIN_RUN_PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-qpa-plugins libgl-dev libxcb-xkb-dev
  libfluidsynth-dev fluid-soundfont-gm timgm6mb-soundfont
  librtmidi-dev libasound2-dev libjack-jackd2-dev
  # Qt Linguist's lrelease and Qt's own translations, built into the program
  qt6-l10n-tools qt6-translations-l10n
)
ZELBRIN_TEST_PACKAGES=(
  "${ZELBRIN_RUN_PACKAGES[@]}"
  jackd2
  googletest libgtest-dev libgmock-dev libbenchmark-dev valgrind
  xvfb xauth xdotool x11-utils imagemagick libxtst-dev libx11-dev fonts-dejavu-core
  desktop-file-utils appstream python3-mido clang-format
  # the translations: a locale generated for the tests' own use, a Japanese face, and
  # the accessibility bus the end-to-end test reads the windows' texts from
  locales fonts-vlgothic at-spi2-core gir1.2-atspi-2.0 python3-gi
  # the end-to-end tests on a private PipeWire session
  pipewire pipewire-bin wireplumber pipewire-pulse pipewire-jack pulseaudio-utils dbus
  mingw-w64 wine64 fonts-wine
  # scripts/windows-qt: Qt's source through apt-get source, built with Ninja
  dpkg-dev ninja-build
  # scripts/package: the Debian package checked with lintian, the Windows installer
  lintian nsis
)

# zelbrin_install_packages package...: installs those that are missing.
zelbrin_install_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# zelbrin_configure [extra cmake arguments...]
zelbrin_configure() {
  cmake -S "$ZELBRIN_ROOT" -B "$ZELBRIN_BUILD" -DCMAKE_BUILD_TYPE="${ZELBRIN_BUILD_TYPE:-RelWithDebInfo}" "$@"
}

# zelbrin_build [extra cmake arguments...]: configures and builds every target.
zelbrin_build() {
  zelbrin_configure "$@" && cmake --build "$ZELBRIN_BUILD" --parallel "$(nproc)"
}

# zelbrin_build_native: the native build in build/ as scripts/test makes it (with its tests
# and benches, warnings as errors); scripts/package packs that same build.
zelbrin_build_native() {
  zelbrin_build -DZELBRIN_WERROR=ON -DZELBRIN_BUILD_TESTS=ON -DZELBRIN_BUILD_BENCH=ON
}

# zelbrin_build_windows: the Windows cross-build in build/windows/, on Qt for Windows from
# its cache (scripts/windows-qt builds it once).
zelbrin_build_windows() {
  local windows_qt
  windows_qt=$("$ZELBRIN_ROOT/scripts/windows-qt") &&
    ZELBRIN_BUILD="$ZELBRIN_ROOT/build/windows" zelbrin_build -DZELBRIN_WERROR=ON \
      -DCMAKE_TOOLCHAIN_FILE="$ZELBRIN_ROOT/cmake/toolchains/mingw-w64-x86_64.cmake" \
      -DZELBRIN_WINDOWS_QT="$windows_qt"
}
