// Loading a ~6 MB CFE submission envelope into the engine's document model,
// side by side with libxml2 parsing the same bytes, and the memory a loaded
// document holds. Prints the time ratio against libxml2 at the end.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "bench/envelope_generator.h"
#include "platform/stream.h"
#include "xmlsec/dom/xml_dom.h"

#ifdef QUELVO_HAVE_LIBXML2
#include <libxml/parser.h>
#endif

namespace {

const std::string& Envelope() {
  static const std::string bytes = quelvo::bench::EnvelopeGenerator().Generate(6 * 1024 * 1024);
  return bytes;
}

void LoadRepeatedly(benchmark::State& state, const std::string& bytes) {
  quelvo::TMemoryStream stream(bytes);
  for (auto _ : state) {
    stream.SetPosition(0);
    quelvo::TElXMLDOMDocument doc;
    doc.LoadFromStream(stream, u"", true);
    benchmark::DoNotOptimize(doc.DocumentElement());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_QuelvoLoad(benchmark::State& state) { LoadRepeatedly(state, Envelope()); }
BENCHMARK(BM_QuelvoLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Documents of about 10 MB built to make a parser work harder than their
// size: many entity declarations and references, one element with very many
// attributes, many attribute defaults, many namespace declarations in scope,
// many siblings. Each must load in time proportional to its size, so its
// time per byte stays near the envelope's.
enum Shape { kEntities, kAttributes, kDefaults, kNamespaces, kSiblings, kShapeCount };
const char* const kShapeNames[] = {"entities", "attributes", "defaults", "namespaces", "siblings"};

std::string MakeShape(int shape) {
  constexpr std::size_t kSize = 10 * 1024 * 1024;
  std::string head, body;
  int i = 0;
  switch (shape) {
    case kEntities:
      head = "<!DOCTYPE a [";
      while (head.size() + body.size() < kSize) {
        std::string n = std::to_string(i++);
        head += "<!ENTITY e" + n + " \"v" + n + "\">";
        body += "&e" + n + ";";
      }
      return head + "]><a>" + body + "</a>";
    case kAttributes:
      while (body.size() < kSize) body += " a" + std::to_string(i++) + "=\"v\"";
      return "<a" + body + "/>";
    case kDefaults:
      // A default for each of many element names, each element getting one.
      head = "<!DOCTYPE a [";
      while (head.size() < kSize / 2) head += "<!ATTLIST b" + std::to_string(i++) + " d CDATA \"v\">";
      while (body.size() < kSize / 2) body += "<b" + std::to_string(i-- % 100000) + "/>";
      return head + "]><a>" + body + "</a>";
    case kNamespaces:
      while (head.size() < kSize / 2) head += " xmlns:p" + std::to_string(i++) + "=\"urn:x\"";
      // Prefixes that are declared: the first thousand.
      for (int j = 0; body.size() < kSize / 2; ++j) body += "<p" + std::to_string(j % 1000) + ":b/>";
      return "<a" + head + ">" + body + "</a>";
    default:
      while (body.size() < kSize) body += "<e/>";
      return "<a>" + body + "</a>";
  }
}

const std::string& ShapeBytes(int shape) {
  static std::map<int, std::string> shapes;
  auto it = shapes.find(shape);
  if (it == shapes.end()) it = shapes.emplace(shape, MakeShape(shape)).first;
  return it->second;
}

void BM_QuelvoShape(benchmark::State& state) {
  LoadRepeatedly(state, ShapeBytes(static_cast<int>(state.range(0))));
  state.SetLabel(kShapeNames[state.range(0)]);
}
BENCHMARK(BM_QuelvoShape)->DenseRange(0, kShapeCount - 1)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef QUELVO_HAVE_LIBXML2
void BM_Libxml2Shape(benchmark::State& state) {
  const std::string& bytes = ShapeBytes(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_HUGE);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.SetLabel(kShapeNames[state.range(0)]);
}
BENCHMARK(BM_Libxml2Shape)->DenseRange(0, kShapeCount - 1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Libxml2Load(benchmark::State& state) {
  const std::string& bytes = Envelope();
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Libxml2Load)->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif

long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return -1;
}

struct MemoryFigures {
  double peak_mib = -1;  // peak resident growth while loading
  double held_mib = -1;  // resident growth once loaded, parser released
};

// Measured in a fresh child so that earlier runs' freed memory does not hide
// growth: the resident high-water mark is reset just before loading.
template <class Load>
MemoryFigures MeasureMemory(Load load) {
  int pipe_fd[2];
  if (pipe(pipe_fd) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    close(pipe_fd[0]);
    long before_rss = StatusKiB("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";
    auto kept = load();
    MemoryFigures figures;
    figures.peak_mib = (StatusKiB("VmHWM:") - before_rss) / 1024.0;
    figures.held_mib = (StatusKiB("VmRSS:") - before_rss) / 1024.0;
    if (write(pipe_fd[1], &figures, sizeof figures) != sizeof figures) _exit(1);
    benchmark::DoNotOptimize(kept);
    _exit(0);
  }
  close(pipe_fd[1]);
  MemoryFigures figures;
  if (read(pipe_fd[0], &figures, sizeof figures) != sizeof figures) figures = {};
  close(pipe_fd[0]);
  waitpid(child, nullptr, 0);
  return figures;
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration)
      seconds_[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
          run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  double Time(const std::string& name) const {
    auto it = seconds_.find(name);
    return it == seconds_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const double input_mib = static_cast<double>(Envelope().size()) / (1024.0 * 1024.0);
  // The stream's copy of the input is made before measuring: it is input.
  quelvo::TMemoryStream input(Envelope());
  MemoryFigures ours = MeasureMemory([&input] {
    auto doc = std::make_unique<quelvo::TElXMLDOMDocument>();
    doc->LoadFromStream(input, u"", true);
    return doc;
  });
#ifdef QUELVO_HAVE_LIBXML2
  MemoryFigures theirs = MeasureMemory([] {
    const std::string& bytes = Envelope();
    return xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
  });
#endif
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\ninput: %.2f MiB CFE envelope\n", input_mib);
  std::printf("quelvo load: peak growth %.1f MiB (%.2fx input), document keeps %.1f MiB (%.2fx input)\n",
              ours.peak_mib, ours.peak_mib / input_mib, ours.held_mib, ours.held_mib / input_mib);
#ifdef QUELVO_HAVE_LIBXML2
  std::printf("libxml2 load: peak growth %.1f MiB (%.2fx input), document keeps %.1f MiB (%.2fx input)\n",
              theirs.peak_mib, theirs.peak_mib / input_mib, theirs.held_mib, theirs.held_mib / input_mib);
  double ours_time = reporter.Time("BM_QuelvoLoad");
  double theirs_time = reporter.Time("BM_Libxml2Load");
  if (ours_time > 0 && theirs_time > 0)
    std::printf("load time ratio quelvo/libxml2: %.2f (below 1 is faster than libxml2)\n", ours_time / theirs_time);
#endif
  // Time per byte of each hostile shape against the envelope's (near 1:
  // proportional to size), and against libxml2 on the same shape.
  // (The shape benchmarks report milliseconds, like the envelope's.)
  double envelope_per_byte = reporter.Time("BM_QuelvoLoad") / static_cast<double>(Envelope().size());
  for (int shape = 0; shape < kShapeCount; ++shape) {
    std::string arg = "/" + std::to_string(shape);
    double ours = reporter.Time("BM_QuelvoShape" + arg);
    if (ours <= 0 || envelope_per_byte <= 0) continue;
    double size = static_cast<double>(ShapeBytes(shape).size());
    std::printf("shape %-10s %.2f MiB: time per byte %.2fx the envelope's", kShapeNames[shape],
                size / (1024.0 * 1024.0), ours / size / envelope_per_byte);
#ifdef QUELVO_HAVE_LIBXML2
    double theirs = reporter.Time("BM_Libxml2Shape" + arg);
    if (theirs > 0) std::printf(", time ratio quelvo/libxml2 %.2f", ours / theirs);
#endif
    std::printf("\n");
  }
  benchmark::Shutdown();
  return 0;
}
