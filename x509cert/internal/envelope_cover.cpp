/*
 * Checks and completes the envelope's cover against the signing certificate. The envelope text
 * with every CFE cut out is parsed as one piece, so the cover is read without parsing any CFE.
 * Because the cover lies before every CFE, offsets in that piece map to envelope offsets by UTF-8
 * length alone. Unless another RUT is allowed, RUCEmisor must equal the certificate's RUT. CantCFE
 * and X509Certificate are filled when blank, checked when given and inserted when missing. The
 * result is a list of insertions and replacements sorted by position, not a changed envelope.
 */
#include "x509cert/internal/envelope_cover.h"

#include <algorithm>

#include "platform/base64.h"
#include "platform/unicode.h"
#include "x509cert/internal/cfe_facts.h"
#include "x509cert/internal/envelope_text.h"

namespace quelvo {
namespace {

// The first direct child with this local name, in any namespace.
TElXMLDOMElement* ChildByLocalName(const TElXMLDOMElement* parent, std::u16string_view name) {
  for (TElXMLDOMNode* child = parent->FirstChild(); child; child = child->NextSibling()) {
    TElXMLDOMElement* element = child->As<TElXMLDOMElement>();
    if (element && element->LocalName() == name) return element;
  }
  return nullptr;
}

// Drops every character at or below space, that is white space and control characters; a non-ASCII
// character becomes '?', which is not a base64 character.
std::string WithoutBlanks(const std::u16string& text) {
  std::string out;
  for (char16_t c : text)
    if (c > u' ') out.push_back(static_cast<char>(c < 0x80 ? c : '?'));
  return out;
}

// Lets counts written with leading zeros compare as numbers: "007" gives "7", and an all-zero or
// empty text gives "0".
std::string WithoutLeadingZeros(const std::string& number) {
  std::size_t first = number.find_first_not_of('0');
  return first == std::string::npos ? "0" : number.substr(first);
}

class CoverEditor {
 public:
  // Only refers to the piece, which must outlive the editor.
  explicit CoverEditor(TParsedPiece& piece) : piece_(piece) {}

  // Fills an element whose content is empty or blank with `value`.
  void Fill(const TElXMLDOMElement* element, const std::string& value) {
    const TElXMLSourceSpan& span = piece_.SpanOf(element);
    const std::u16string_view text(piece_.Text());
    // A self-closing tag is rewritten whole, and remove_suffix(2) drops its "/>": <CantCFE a="1"/>
    // becomes <CantCFE a="1">3</CantCFE>.
    if (SpanContentBegin(span, text) == span.end) {  // <name/>: written anew with its attributes
      std::u16string_view tag = text.substr(span.begin, span.end - span.begin);
      tag.remove_suffix(2);
      Add(span.begin, span.end, Utf16ToUtf8(tag) + ">" + value + "</" + Utf16ToUtf8(element->TagName()) + ">");
    } else {
      // Otherwise the blank content between the start tag and the end tag is replaced.
      Add(SpanContentBegin(span, text), SpanContentEnd(span, text), value);
    }
  }
  // Inserts a new element of the cover (with the cover's prefix) after `before`, or first.
  void Insert(const TElXMLDOMElement* cover, const TElXMLDOMElement* after, const char* name,
              const std::string& value) {
    std::string prefix = Utf16ToUtf8(cover->Prefix());
    std::string qname = prefix.empty() ? name : prefix + ":" + name;
    std::uint32_t at =
        after ? piece_.SpanOf(after).end : SpanContentBegin(piece_.SpanOf(cover), std::u16string_view(piece_.Text()));
    Add(at, at, "<" + qname + ">" + value + "</" + qname + ">");
  }
  std::vector<TEnvelopeEdit> Edits() {
    // Sorted by begin, since Fill and Insert calls can come in any text order.
    std::sort(edits_.begin(), edits_.end(), [](const auto& a, const auto& b) { return a.begin < b.begin; });
    return std::move(edits_);
  }

 private:
  // The cover lies before every CFE, so its places in the parsed text and
  // in the envelope differ only by the encoding.
  std::size_t Offset(std::uint32_t at) const {
    // Counts the UTF-8 bytes of the piece text before `at`; for example, "Ñ" counts 2.
    return Utf8Length(std::u16string_view(piece_.Text()).substr(0, at));
  }
  void Add(std::uint32_t begin, std::uint32_t end, std::string text) {
    edits_.push_back({Offset(begin), Offset(end), nullptr, std::move(text), nullptr});
  }

  TParsedPiece& piece_;
  std::vector<TEnvelopeEdit> edits_;
};

}  // namespace

std::vector<TEnvelopeEdit> FillCover(const TEnvelopeFrame& frame, const TX509Certificate& certificate,
                                     bool allowOtherRut) {
  std::string_view envelope = frame.Text();
  const std::vector<std::size_t>& units = frame.Units();
  // The envelope without its CFE: the cover, the document element and
  // whatever else stands between the CFE, checked by the parser too.
  std::u16string skeleton;
  std::size_t from = 0;
  for (std::size_t unit : units) {
    // children[unit] is the byte range of each CFE child in the envelope, so only the text between
    // CFE children is kept.
    skeleton += Utf8ToUtf16(envelope.substr(from, frame.Layout().children[unit].begin - from));
    from = frame.Layout().children[unit].end;
  }
  skeleton += Utf8ToUtf16(envelope.substr(from));
  TParsedPiece piece(std::move(skeleton), "The envelope", [] { return std::size_t{1}; });

  TElXMLDOMElement* root = piece.Document().DocumentElement();
  TElXMLDOMElement* cover = FirstChildElement(root);  // the frame found it to be the Caratula
  // An empty cover, whose content begin equals its end, is rejected before any edit is built.
  if (SpanContentBegin(piece.SpanOf(cover), std::u16string_view(piece.Text())) == piece.SpanOf(cover).end)
    throw EEnvelopeError("Caratula: the cover is empty");

  std::string rut = Utf16ToUtf8(certificate.Rut());
  // The trimmed RUCEmisor must match the RUT exactly, so leading zeros and formatting have to
  // agree.
  if (!allowOtherRut) {
    const TElXMLDOMElement* emisor = ChildByLocalName(cover, u"RUCEmisor");
    std::string ruc = emisor ? Utf16ToUtf8(ElementText(emisor)) : std::string();
    if (!emisor)
      throw EEnvelopeError("Caratula: there is no RUCEmisor to compare with the RUT of the signing certificate (" +
                           (rut.empty() ? std::string("none") : rut) + ")");
    if (ruc != rut)
      throw EEnvelopeError("Caratula: RUCEmisor " + ruc + " is not the RUT of the signing certificate (" +
                           (rut.empty() ? std::string("it has none") : rut) + ")");
  }

  CoverEditor editor(piece);
  std::string count = std::to_string(units.size());
  if (const TElXMLDOMElement* given = ChildByLocalName(cover, u"CantCFE")) {
    std::string text = Utf16ToUtf8(ElementText(given));
    // A blank CantCFE is filled, while a given one must equal the CFE count once leading zeros are
    // removed: "03" with three CFE passes.
    if (text.empty()) editor.Fill(given, count);
    else if (WithoutLeadingZeros(text) != count)
      throw EEnvelopeError("Caratula: CantCFE is " + text + ", but the envelope holds " + count + " CFE");
  } else {
    // Each match overwrites `after`, so the new element follows Idemisor if present, else
    // RUCEmisor, else RutReceptor, and with none of them it goes first.
    const TElXMLDOMElement* after = nullptr;
    for (const char16_t* name : {u"RutReceptor", u"RUCEmisor", u"Idemisor"})
      if (const TElXMLDOMElement* e = ChildByLocalName(cover, name)) after = e;
    editor.Insert(cover, after, "CantCFE", count);
  }

  std::string der = certificate.cert->DER();
  if (const TElXMLDOMElement* given = ChildByLocalName(cover, u"X509Certificate")) {
    // With white space removed, a wrapped base64 certificate compares by its decoded DER bytes.
    std::string text = WithoutBlanks(ElementText(given));
    if (text.empty()) editor.Fill(given, EncodeBase64(der));
    else if (DecodeBase64(text) != der)
      throw EEnvelopeError("Caratula: X509Certificate holds another certificate than the signing one");
  } else {
    // A missing X509Certificate goes after the cover's last child element.
    const TElXMLDOMElement* last = nullptr;
    for (TElXMLDOMNode* child = cover->FirstChild(); child; child = child->NextSibling())
      if (child->NodeType() == ntElement) last = child->As<TElXMLDOMElement>();
    editor.Insert(cover, last, "X509Certificate", EncodeBase64(der));
  }
  return editor.Edits();
}

}  // namespace quelvo
