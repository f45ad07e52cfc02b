// Request-body parsing against a reference pass over the same bytes: the
// multipart parser against one memmem scan for the delimiter, the plain
// parser against decoding the same bytes from the code page alone. The
// ratio of the two is what counts; absolute times depend on the machine.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "platform/charset.h"
#include "service/body_parsers.h"

namespace {

constexpr std::size_t kDocumentBytes = 1 << 20;

std::string Document() {
  std::string doc = "<?xml version=\"1.0\"?><CFE>";
  while (doc.size() < kDocumentBytes) doc += "<Item><Nom>Art\xED" "culo -- n\xBA 1</Nom><Precio>123.45</Precio></Item>\r\n";
  return doc + "</CFE>";
}

const std::string& MultipartBody() {
  static const std::string body =
      "--------------------------d74496d66958873e\r\n"
      "Content-Disposition: form-data; name=\"file\"; filename=\"cfe.xml\"\r\n"
      "Content-Type: text/xml\r\n\r\n" +
      Document() + "\r\n--------------------------d74496d66958873e--\r\n";
  return body;
}

const std::string& PlainBody() {
  static const std::string body = [] {
    std::string text;
    while (text.size() < kDocumentBytes) text += "PD94bWwgdmVyc2lvbj0iMS4wIj8%2BPENGRT4%3D";
    return text;
  }();
  return body;
}

void BM_Multipart(benchmark::State& state) {
  const std::u16string type = u"multipart/form-data; boundary=------------------------d74496d66958873e";
  for (auto _ : state) {
    quelvo::TParsedBody body = quelvo::ParseRequestBody(MultipartBody(), type, MultipartBody().size(),
                                                             quelvo::kDefaultMaxFormFields);
    benchmark::DoNotOptimize(body.Files.data());
  }
  state.SetBytesProcessed(state.iterations() * MultipartBody().size());
}

void BM_MultipartReference_Memmem(benchmark::State& state) {
  const char delimiter[] = "--------------------------d74496d66958873e";
  for (auto _ : state) {
    const std::string& body = MultipartBody();
    const void* found = memmem(body.data() + 1, body.size() - 1, delimiter, sizeof delimiter - 1);
    benchmark::DoNotOptimize(found);
    std::string copy(body);  // the parser copies the file's bytes once too
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(state.iterations() * MultipartBody().size());
}

void BM_Plain(benchmark::State& state) {
  for (auto _ : state) {
    quelvo::TParsedBody body = quelvo::ParseRequestBody(PlainBody(), u"", PlainBody().size(), quelvo::kDefaultMaxFormFields);
    benchmark::DoNotOptimize(body.ContentFields.Lines().data());
  }
  state.SetBytesProcessed(state.iterations() * PlainBody().size());
}

void BM_PlainReference_AnsiDecode(benchmark::State& state) {
  for (auto _ : state) {
    std::u16string text = quelvo::AnsiToUnicode(PlainBody());
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * PlainBody().size());
}

}  // namespace

BENCHMARK(BM_Multipart);
BENCHMARK(BM_MultipartReference_Memmem);
BENCHMARK(BM_Plain);
BENCHMARK(BM_PlainReference_AnsiDecode);
BENCHMARK_MAIN();
