# Shared by scripts/serve and scripts/test.

# Installs the Debian packages that are missing (needs root or sudo).
ensure_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
}

BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libssl-dev openssl libfcgi-dev)
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev libxml2-dev libxml2-utils
               lighttpd curl xmlsec1 default-jdk-headless libwss4j-java libxml-security-java clang time
               apache2-utils wrk lintian dpkg-dev man-db systemd adduser)
SERVE_PACKAGES=(lighttpd curl)

# Configures and builds into build/ (or $1): everything, or only the
# targets named in QUELVO_TARGETS (space-separated).
build_quelvo() {
  local dir=${1:-build}
  shift || true
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
  local targets=()
  for target in ${QUELVO_TARGETS:-}; do targets+=(--target "$target"); done
  cmake --build "$dir" "${targets[@]}"
}
