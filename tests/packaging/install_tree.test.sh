# The signing library as installed: a tiny program built against the
# installed tree only, once through find_package(Quelvo) and once through
# pkg-config, loads a certificate and signs a document.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"
prefix="$work/prefix"
cmake --install "$QUELVO_BINARY_DIR" --prefix "$prefix" --component Development >/dev/null
[ ! -e "$prefix/include/quelvo/service" ] || fail "service headers installed"
[ ! -e "$prefix/include/quelvo/tools" ] || fail "tool headers installed"

mkdir -p "$work/app"
cat >"$work/app/main.cpp" <<'CPP'
#include <cstdio>
#include <string>

#include "platform/stream.h"
#include "x509cert/x509_certificate.h"
#include "x509cert/x509_signer.h"

int main(int argc, char** argv) {
  using namespace quelvo;
  if (argc != 3) return 2;
  std::string pfx = argv[1], password = argv[2];
  TX509Certificate certificate;
  if (!certificate.LoadFromPfx(std::u16string(pfx.begin(), pfx.end()), std::u16string(password.begin(), password.end())))
    return 1;
  TX509Signer signer;
  signer.AssignX509Certificate(certificate, true, false);
  TMemoryStream document(std::string("<r><a>1</a></r>"));
  std::u16string text = signer.SignXml(document);
  std::printf("%s\n", text.find(u"SignatureValue") != std::u16string::npos ? "signed" : "not signed");
  return 0;
}
CPP
cat >"$work/app/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(app CXX)
find_package(Quelvo 1 REQUIRED)
add_executable(app main.cpp)
target_link_libraries(app PRIVATE Quelvo::quelvo)
CMAKE
cmake -S "$work/app" -B "$work/app/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log"; exit 1; }
cmake --build "$work/app/build" >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; exit 1; }
expect_eq "find_package(Quelvo)" "$("$work/app/build/app" "$certs/signer.p12" quelvo-test)" signed

pc_dir=$(dirname "$(find "$prefix" -name quelvo.pc)")
# shellcheck disable=SC2046
g++ -o "$work/app/pc-app" "$work/app/main.cpp" $(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs --static quelvo)
expect_eq "pkg-config quelvo" "$("$work/app/pc-app" "$certs/signer.p12" quelvo-test)" signed

[ "$failed" -eq 0 ] && echo "install_tree: all passed"
exit "$failed"
