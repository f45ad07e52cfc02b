// quelvo-tool c14n: loads a document into the engine's model and writes it
// back in a writing mode, whole or as the subtree of one element: only the
// canonical bytes (no byte order mark, no declaration) for the canonical
// modes, the saved document for the plain ones.
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "platform/unicode.h"
#include "tools/command.h"
#include "tools/tool_input.h"
#include "xmlsec/writer/xml_document_text.h"
#include "xmlsec/dom/xml_dom.h"

namespace quelvo::tool {
namespace {

// Standard output as a write-only stream.
class StdoutStream : public TStream {
 public:
  // Always 0: the stream only writes, so a caller that reads sees an immediate end of stream.
  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void* buffer, std::size_t count) override {
    // position_ advances only by the bytes fwrite accepted, so a short write shows both in the
    // returned count and in the position.
    std::size_t written = std::fwrite(buffer, 1, count, stdout);
    position_ += written;
    return written;
  }
  // Standard output cannot be repositioned: offset and origin are ignored, and the answer is the
  // count of bytes written so far.
  std::int64_t Seek(std::int64_t, SeekOrigin) override { return position_; }

 private:
  // Bytes written since construction; this is what Seek reports.
  std::int64_t position_ = 0;
};

// Matches the exact, case-sensitive enumerator name, e.g. "xcmExclCanon" gives xcmExclCanon;
// "xcmcanon" or an empty string throws invalid_argument, which main reports with exit status 2.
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

// Depth-first, document-order walk without recursion; it returns the first element whose TagName
// equals qname as written, prefix included. For <a><b/><c/></a> and "c" it visits a, descends to
// b, has no child there, so it moves to b's sibling c and returns it.
TElXMLDOMElement* FindElement(TElXMLDOMDocument& document, const std::u16string& qname) {
  for (TElXMLDOMNode* node = document.FirstChild(); node;) {
    if (auto* element = node->As<TElXMLDOMElement>(); element && element->TagName() == qname) return element;
    // Only an element's children are entered; the children of any other node kind are skipped.
    if (node->FirstChild() && node->NodeType() == ntElement) {
      node = node->FirstChild();
      continue;
    }
    while (node && !node->NextSibling()) node = node->ParentNode();
    if (node) node = node->NextSibling();
  }
  return nullptr;
}

// Both option checks come before the input is read, so a bad --method or misplaced
// --inclusive-prefixes fails with status 2 without touching FILE.
int Run(const Arguments& args) {
  TElXMLCanonicalizationMethod method = MethodByName(args.Value("--method").value_or("xcmCanon"));
  const std::string file = args.Operand("FILE");
  // The prefix list only applies to the exclusive methods; for example, --method xcmCanon
  // --inclusive-prefixes LIST is rejected.
  const std::optional<std::string> prefixes = args.Value("--inclusive-prefixes");
  if (prefixes && method != xcmExclCanon && method != xcmExclCanonComment)
    throw std::invalid_argument("c14n: --inclusive-prefixes needs --method xcmExclCanon or xcmExclCanonComment");
  // An absent option becomes an empty list, which is passed to both canonical writers.
  const std::u16string prefix_list = Utf8ToUtf16(prefixes.value_or(""));

  TElXMLDOMDocument document;
  {
    // The braces limit the life of bytes and of the stream over them, so the input is released as
    // soon as the document is parsed.
    const InputBytes bytes = XmlInput(file, DecodingOf(args));
    TBytesViewStream input(bytes.View());
    // An absent --default-encoding is passed as an empty string, and the third argument is true
    // unless --no-normalize-nel is given.
    document.LoadFromStream(input, Utf8ToUtf16(args.Value("--default-encoding").value_or("")),
                            !args.Has("--no-normalize-nel"));
  }
  StdoutStream out;
  // --element takes precedence over the method kind: the subtree goes through GetOuterXMLCanonical
  // whether the method is plain or canonical.
  if (std::optional<std::string> element = args.Value("--element")) {
    TElXMLDOMElement* found = FindElement(document, Utf8ToUtf16(*element));
    // A name with no match is an error (status 2), not a false result.
    if (!found) throw std::invalid_argument("c14n: no element " + *element);
    out.WriteBytes(Utf16ToUtf8(found->GetOuterXMLCanonical(method, prefix_list)));
  } else if (IsPlainMethod(method)) {
    // The plain form is a saved document: declaration included, but no byte order mark.
    TMemoryStream saved;
    document.SaveToStream(saved, method, u"");
    std::string_view bytes = saved.Data();
    // The three UTF-8 byte order mark bytes are removed only when they lead the saved bytes; a
    // save without them passes through unchanged.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    out.WriteBytes(std::string(bytes));
  } else {
    // Only the canonical bytes, as other canonicalisers write them.
    WriteDocumentBody(document, method, out, nullptr, prefix_list);
  }
  // Writes to standard output are not checked here; main's OutputFile::Commit raises if flushing
  // them fails.
  return kExitSuccess;
}

// The registration runs during static initialisation, so the command is in main's list before main
// searches it.
const Registrar kRegistrar({"c14n",
                            "[--method NAME] [--default-encoding ENC] [--no-normalize-nel] [--element QNAME] "
                            "[--inclusive-prefixes LIST] [--upload-encoding] FILE",
                            "Loads FILE into the engine's model and writes it in canonical form (or plainly), "
                            "whole or the first element of a name.",
                            {{"--method", "NAME"}, {"--default-encoding", "ENC"}, {"--no-normalize-nel", nullptr},
                             {"--element", "QNAME"}, {"--inclusive-prefixes", "LIST"}, kUploadEncodingOption},
                            Run});

}  // namespace
}  // namespace quelvo::tool
