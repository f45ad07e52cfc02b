// quelvo-tool c14n: loads a document into the engine's model and writes it
// back in a writing mode, whole or as the subtree of one element.
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "platform/unicode.h"
#include "tools/command.h"
#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/writer/xml_document_text.h"

namespace quelvo::tool {
namespace {

// Standard output as a write-only stream.
class StdoutStream : public TStream {
 public:
  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void* buffer, std::size_t count) override {
    std::size_t written = std::fwrite(buffer, 1, count, stdout);
    position_ += written;
    return written;
  }
  std::int64_t Seek(std::int64_t, SeekOrigin) override { return position_; }

 private:
  std::int64_t position_ = 0;
};

TElXMLCanonicalizationMethod MethodByName(const std::string& name) {
  static const struct {
    const char* name;
    TElXMLCanonicalizationMethod method;
  } kMethods[] = {{"xcmNone", xcmNone},
                  {"xcmCanon", xcmCanon},
                  {"xcmCanonComment", xcmCanonComment},
                  {"xcmExclCanon", xcmExclCanon},
                  {"xcmExclCanonComment", xcmExclCanonComment},
                  {"xcmMinCanon", xcmMinCanon},
                  {"xcmCanon_v1_1", xcmCanon_v1_1},
                  {"xcmCanonComment_v1_1", xcmCanonComment_v1_1}};
  for (const auto& m : kMethods)
    if (name == m.name) return m.method;
  throw std::invalid_argument("c14n: unknown method " + name);
}

TElXMLDOMElement* FindElement(TElXMLDOMDocument& document, const std::u16string& qname) {
  for (TElXMLDOMNode* node = document.FirstChild(); node;) {
    if (auto* element = node->As<TElXMLDOMElement>(); element && element->TagName() == qname) return element;
    if (node->FirstChild() && node->NodeType() == ntElement) {
      node = node->FirstChild();
      continue;
    }
    while (node && !node->NextSibling()) node = node->ParentNode();
    if (node) node = node->NextSibling();
  }
  return nullptr;
}

int Run(const std::vector<std::string>& args) {
  TElXMLCanonicalizationMethod method = xcmCanon;
  std::string encoding, element, file;
  std::optional<std::string> prefixes;
  bool normalizeNEL = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument("c14n: " + arg + " needs a value");
      return args[++i];
    };
    if (arg == "--method") method = MethodByName(value());
    else if (arg == "--default-encoding") encoding = value();
    else if (arg == "--no-normalize-nel") normalizeNEL = false;
    else if (arg == "--element") element = value();
    else if (arg == "--inclusive-prefixes") prefixes = value();
    else if (!arg.empty() && arg[0] == '-') throw std::invalid_argument("c14n: unknown option " + arg);
    else if (file.empty()) file = arg;
    else throw std::invalid_argument("c14n: one file only");
  }
  if (file.empty()) throw std::invalid_argument("c14n: no file given");
  if (prefixes && method != xcmExclCanon && method != xcmExclCanonComment)
    throw std::invalid_argument("c14n: --inclusive-prefixes needs --method xcmExclCanon or xcmExclCanonComment");

  TElXMLDOMDocument document;
  {
    TFileStream input(file, TFileStream::fmOpenRead);
    document.LoadFromStream(input, Utf8ToUtf16(encoding), normalizeNEL);
  }
  StdoutStream out;
  if (element.empty() && prefixes) {
    SaveExclusive(document, out, method, Utf8ToUtf16(*prefixes));
  } else if (element.empty()) {
    document.SaveToStream(out, method, u"");
  } else {
    TElXMLDOMElement* found = FindElement(document, Utf8ToUtf16(element));
    if (!found) throw std::invalid_argument("c14n: no element " + element);
    out.WriteBytes(Utf16ToUtf8(found->GetOuterXMLCanonical(method, Utf8ToUtf16(prefixes.value_or("")))));
  }
  std::fflush(stdout);
  return 0;
}

const Registrar kRegistrar({"c14n",
                            "[--method NAME] [--default-encoding ENC] [--no-normalize-nel] "
                            "[--element QNAME] [--inclusive-prefixes LIST] FILE",
                            Run});

}  // namespace
}  // namespace quelvo::tool
