// POST /cfe in one persistent process, as a FastCGI worker answers it, with
// no web server and no socket: what the program itself spends on a request
// beside its signature. Set side by side with one RSA-2048 PKCS #1 signature
// by the same key in the same process; the ratio of the two is the figure
// (bench/routes-cfe.sh measures the whole path under lighttpd).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/crypto/private_key.h"
#include "platform/settings.h"
#include "platform/stream.h"
#include "service/web_application.h"

namespace {

const std::string kSource = QUELVO_SOURCE_DIR;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A configuration directory whose Firma.cfg names the fixture signer.
const std::string& ConfigDir() {
  static const std::string dir = [] {
    std::string path = (std::filesystem::temp_directory_path() / ("quelvo-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(path);
    std::ofstream(path + "/Firma.cfg") << "FILENAME=" << kSource << "/tests/fixtures/certs/signer.p12\r\n"
                                       << "PASSWORD=quelvo-test\r\n";
    std::atexit([] { std::filesystem::remove_all(dir); });
    return path;
  }();
  return dir;
}

void BM_CfeRoute(benchmark::State& state) {
  const std::string body = ReadFile(kSource + "/examples/cfe.xml");
  const std::string config = "QUELVO_CONFIG_DIR=" + ConfigDir() + "/";
  const char* settings_list[] = {config.c_str(), "QUELVO_LOG=off", nullptr};
  const quelvo::Settings settings = quelvo::Settings::FromVariables(settings_list);
  const std::vector<std::string> variables = {
      "REQUEST_METHOD=POST", "PATH_INFO=/cfe", "SERVER_PROTOCOL=HTTP/1.1", "CONTENT_TYPE=application/xml",
      "CONTENT_LENGTH=" + std::to_string(body.size())};
  std::vector<const char*> list;
  for (const std::string& v : variables) list.push_back(v.c_str());
  list.push_back(nullptr);
  const quelvo::CgiVariables cgi = quelvo::VariableList(list.data());

  quelvo::TWebApplication application;
  application.CreateForm([] { return std::make_unique<quelvo::TWebModule1>(); });
  for (auto _ : state) {
    quelvo::TMemoryStream input(body);
    quelvo::TMemoryStream output;
    application.Run(cgi, settings, input, output);
    if (output.Data().rfind("Status: 200", 0) != 0) {
      state.SkipWithError(("the route did not sign: " + output.Data().substr(0, 300)).c_str());
      break;
    }
  }
}
BENCHMARK(BM_CfeRoute)->Unit(benchmark::kMicrosecond);

void BM_Rsa2048Signature(benchmark::State& state) {
  const quelvo::PrivateKey key = quelvo::PrivateKey::FromPem(ReadFile(kSource + "/tests/fixtures/certs/signer.key"));
  const std::string data(200, 'x');
  for (auto _ : state) benchmark::DoNotOptimize(key.SignRsaPkcs1(quelvo::DigestAlgorithm::SHA1, data));
}
BENCHMARK(BM_Rsa2048Signature)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
