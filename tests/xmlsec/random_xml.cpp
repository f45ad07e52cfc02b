/*
 * Builds one random, well-formed XML document as UTF-8 bytes by appending fragments to a single
 * string in document order. Every choice is drawn from the caller's mt19937 through Uniform, so a
 * given generator state and flag always give the same bytes, and the order of draws is part of
 * that. Run writes the prolog, then the document element through the recursive Element, then
 * trailing items. A stack of namespace maps tracks which prefixes are bound at the current depth.
 * Alongside the bytes it records a path to one descendant element and a random
 * exclusive-canonicalisation prefix list.
 */
#include "tests/xmlsec/random_xml.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace quelvo::testing {
namespace {

// None of these is empty, so a prefix bound from this list always reads as bound in Lookup.
const std::vector<std::string> kUris = {
    "http://example.com/one", "urn:two", "http://example.org/q?x=1;y=2",
    "urn:x-caf%C3%A9", "http://example.com/z"};
// Prefixes an element may declare; PrefixList draws from these plus #default.
const std::vector<std::string> kPrefixes = {"a", "b", "c"};
// 'x', 'y' and 'z' are also the element names given attribute defaults in DocumentType.
const std::vector<std::string> kLocalNames = {"x", "y", "z", "caf\xC3\xA9", "n-1", "_u", "Data"};
// 'dflt', 'k' and 'long-name' also appear in the ATTLIST defaults, so a written value can meet a
// declared default.
const std::vector<std::string> kAttrNames = {"id", "k", "v", "long-name", "\xC3\xA9t\xC3\xA9", "dflt"};
// One internal entity is declared per value, named ent0, ent1, ... by its index.
const std::vector<std::string> kEntityValues = {"plain text", "caf\xC3\xA9 \xE2\x82\xAC", "x y z"};

// None holds '<' or '&', so these need no escaping; the quotes are escaped only when they match
// the delimiter.
const std::vector<std::string> kWords = {
    "hello", "T", "caf\xC3\xA9", "\xE2\x82\xAC" "uro", "\xE4\xB8\xAD\xE6\x96\x87",
    "\xF0\x9F\x98\x80", "a b", "1.5", "x=y", "\"q\"", "'s'", ">", "tail"};
// References valid both in text and in attribute values.
const std::vector<std::string> kReferences = {
    "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#38;", "&#x26;", "&#60;", "&#x3C;",
    "&#62;", "&#9;", "&#10;", "&#13;", "&#xD;", "&#x9;", "&#xA;", "&#233;", "&#xE9;",
    "&#x1F600;", "&#128512;", "&#34;", "&#39;", "&#x20AC;", "&#65;", "&#x10FFFF;"};
// Includes lone CR and CR runs before LF, which a reader turns into line feeds.
const std::vector<std::string> kTextBlanks = {" ", "  ", "\t", "\n", "\r\n", "\r", "\r\r\n", " \n "};
const std::vector<std::string> kTagBlanks = {" ", "  ", "\t", "\n", "\r\n", "\r"};
const std::vector<std::string> kPiBlanks = {" ", "   ", "\t", " \n\t"};
// Used in attribute values only when richer is set; otherwise a single space is written.
const std::vector<std::string> kValueBlanks = {" ", "  ", "\t", "\n", "\r\n", "\r"};
const std::vector<std::string> kRelativeBases = {"sub/", "../up/", "x/..", "file.xml", "./d/", "http://h.example/r/"};
// Joined pieces may form ']]>', which CData breaks up afterwards.
const std::vector<std::string> kCDataPieces = {
    "<", "&", ">", "]", "]]", "\"", "'", "\r\n", "\r", "\n", "\t", "caf\xC3\xA9", "\xF0\x9F\x98\x80", "a<b>&c"};
// No piece starts or ends with '-', so joined pieces never form '--' and never end the comment
// with '-'.
const std::vector<std::string> kCommentPieces = {
    " note ", "<", "&amp;", "\r\n", "\r", "\t", "caf\xC3\xA9", "x-y", "\xF0\x9F\x98\x80", ">"};
const std::vector<std::string> kPiTargets = {"pi", "app-x", "t"};
// No piece holds '?', so joined pieces never form the '?>' that would end the instruction.
const std::vector<std::string> kPiPieces = {"data", "a=\"1\"", "<x>", "&", "\r\n", "caf\xC3\xA9", "'q'", " "};

class Generator {
 public:
  // Only a reference to rng is kept, so the caller's engine must outlive Run.
  Generator(std::mt19937& rng, bool richer) : rng_(rng), richer_(richer) {}

  // Must run once per Generator, because doc_ is moved out at the end.
  RandomXmlDocument Run() {
    // About one document in ten starts with these three bytes, ahead of the declaration.
    if (Chance(10)) Add("\xEF\xBB\xBF");
    if (Chance(50)) Declaration();
    if (Chance(40)) DocumentType();
    Misc();
    // The bottom scope binds the xml prefix; each Element pushes its own map above it and pops it
    // on return.
    scopes_.push_back({{"xml", "http://www.w3.org/XML/1998/namespace"}});
    Element(0, {});
    Misc();
    // chosen_ stays empty when no element won its draw, which names the document element.
    doc_.chosen_path = chosen_;
    // Drawn after the whole tree, so these draws come last in the sequence.
    doc_.inclusive_prefixes = PrefixList();
    return std::move(doc_);
  }

 private:
  // Returns 0 to n-1 inclusive; n must be at least 1 for the range to be valid.
  int Uniform(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool Chance(int percent) { return Uniform(100) < percent; }
  // v must not be empty; the result refers into v.
  const std::string& Pick(const std::vector<std::string>& v) { return v[Uniform(int(v.size()))]; }

  void Add(const std::string& s) { doc_.bytes += s; }
  void TagBlank() { Add(Pick(kTagBlanks)); }
  void MaybeTagBlank() {
    if (Chance(30)) TagBlank();
  }

  void Declaration() {
    // One quote character is drawn and used for every pseudo-attribute in the declaration.
    char q = Chance(50) ? '"' : '\'';
    std::string d = "<?xml" + Pick(kTagBlanks) + "version" + (Chance(20) ? " = " : "=") + q + "1.0" + q;
    if (Chance(70)) d += Pick(kTagBlanks) + "encoding=" + q + (Chance(50) ? "UTF-8" : "utf-8") + q;
    // standalone always follows a single space rather than a drawn blank.
    if (Chance(30)) d += " standalone=" + std::string(1, q) + (Chance(50) ? "yes" : "no") + q;
    if (Chance(30)) d += Pick(kTagBlanks);
    Add(d + "?>");
  }

  // Internal entities and attribute defaults (CDATA only, so that no reader
  // normalises the values differently).
  void DocumentType() {
    std::string d = "<!DOCTYPE r [\n";
    for (std::size_t i = 0; i < kEntityValues.size(); ++i) {
      d += "<!ENTITY ent" + std::to_string(i) + " \"" + kEntityValues[i] + "\">\n";
      // Text and AttributeValue pick only from these, so without a doctype no entity reference is
      // ever written.
      entities_.push_back("&ent" + std::to_string(i) + ";");
    }
    // Replacement text with markup reads as content (text references only).
    if (richer_) {
      // Tokenized types: values read with their spaces collapsed.
      d += "<!ATTLIST y k NMTOKENS #IMPLIED>\n<!ATTLIST z tk NMTOKENS \"  t1   t2 \">\n";
      // mk's replacement text holds one top-level em element, so each &mk; adds one child element
      // to its parent.
      d += "<!ENTITY mk \"<em k='1'>m&amp;n<x/>&ent0;</em>\">\n";
      markup_entities_.push_back("&mk;");
    }
    // These defaults apply to any element with these local names, so a reader can add attributes
    // that were never written.
    d += "<!ATTLIST x dflt CDATA \"d&#233;f\">\n";
    d += "<!ATTLIST y xml:lang CDATA \"fr\">\n";
    d += "<!ATTLIST z long-name CDATA \"given by default\" k CDATA \"kk\">\n";
    d += "]>";
    Add(d);
  }

  // Writes zero to three items, each a comment, an instruction or a blank run.
  void Misc() {
    for (int n = Uniform(4); n > 0; --n) {
      switch (Uniform(3)) {
        case 0: Comment(); break;
        case 1: Instruction(); break;
        default: Add(Pick(kTextBlanks));
      }
    }
  }

  void Comment() {
    std::string c = "<!--";
    for (int n = Uniform(4); n > 0; --n) c += Pick(kCommentPieces);
    c += "-->";
    Add(c);
  }

  void Instruction() {
    std::string p = "<?" + Pick(kPiTargets);
    if (Chance(70)) {
      p += (richer_ ? Pick(kPiBlanks) : " ") + "data";  // the blanks after the target only separate
      for (int n = Uniform(4); n > 0; --n) p += Pick(kPiPieces);
      p += "x";  // never ends in a blank
    }
    // Without data the instruction is the bare target, for example '<?pi?>'.
    Add(p + "?>");
  }

  // Searches from the innermost scope outward, so an inner declaration shadows an outer one; an
  // empty result means the prefix is unbound.
  std::string Lookup(const std::string& prefix) const {
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      auto found = it->find(prefix);
      if (found != it->end()) return found->second;
    }
    return "";
  }

  std::string AttributeValue(char quote) {
    std::string v;
    // Zero to four pieces, so a value may be empty.
    for (int n = Uniform(5); n > 0; --n) {
      // Out of ten: four give a word, three a reference, one an entity when any is declared, and
      // the rest blanks.
      int kind = Uniform(10);
      if (kind < 4) {
        v += Pick(kWords);
      } else if (kind < 7) {
        v += Pick(kReferences);
      } else if (kind < 8 && !entities_.empty()) {
        v += Pick(entities_);
      } else {
        v += richer_ ? Pick(kValueBlanks) : " ";
      }
    }
    // Only the chosen delimiter needs escaping; for example, with a single quote the word 's' in
    // quotes becomes &apos;s&apos;.
    std::string escaped;
    for (char ch : v) {
      if (ch == quote) escaped += quote == '"' ? "&quot;" : "&apos;";
      else escaped += ch;
    }
    return escaped;
  }

  // A literal value is written unescaped, so it must not contain the quote character.
  void Attribute(const std::string& name, const std::string& value_or_empty, bool literal) {
    TagBlank();
    char q = Chance(50) ? '"' : '\'';
    std::string a = name + (Chance(20) ? Pick(kTagBlanks) : "") + "=" + (Chance(20) ? " " : "") + q;
    a += literal ? value_or_empty : AttributeValue(q);
    a += q;
    Add(a);
  }

  // Returns the number of elements the text brings in (entities whose
  // replacement text is an element), which count among the parent's children.
  int Text() {
    std::string t;
    int elements = 0;
    // One to four draws; a draw of 9 adds nothing when no entity is declared.
    for (int n = 1 + Uniform(4); n > 0; --n) {
      int kind = Uniform(10);
      if (kind < 4) t += Pick(kWords);
      else if (kind < 6) t += Pick(kTextBlanks);
      else if (kind < 9) t += Pick(kReferences);
      else if (!markup_entities_.empty() && Chance(30)) {
        t += Pick(markup_entities_);
        ++elements;
      } else if (!entities_.empty()) {
        t += Pick(entities_);
      }
    }
    Add(t);
    return elements;
  }

  void CData() {
    std::string c = "<![CDATA[";
    for (int n = Uniform(5); n > 0; --n) c += Pick(kCDataPieces);
    // "]]" followed by ">" would end the section early.
    for (std::size_t at; (at = c.find("]]>")) != std::string::npos;) c.insert(at + 2, "x");
    if (c.back() == ']') c += "x";
    Add(c + "]]>");
  }

  // path holds this element's child-element indices from the document element. Its scope map is
  // popped on return, so siblings never see each other's declarations.
  void Element(int depth, std::vector<int> path) {
    std::map<std::string, std::string> declared;
    std::vector<std::pair<std::string, std::string>> attrs;  // name, literal value ("" = random)
    // 30% declare a default namespace, and a quarter of those undeclare it with an empty URI.
    if (Chance(30)) {
      std::string uri = Chance(25) ? "" : Pick(kUris);
      declared[""] = uri;
    }
    // Zero to two prefix declarations; a repeated prefix overwrites the earlier one, so each
    // prefix is declared once.
    for (int n = Uniform(3); n > 0; --n) declared[Pick(kPrefixes)] = Pick(kUris);
    scopes_.push_back(declared);

    // Prefixes bound here or in an ancestor; only these may qualify the element or its attributes.
    std::vector<std::string> bound;
    for (const auto& p : kPrefixes)
      if (!Lookup(p).empty()) bound.push_back(p);
    std::string prefix = !bound.empty() && Chance(50) ? Pick(bound) : "";
    std::string local = depth == 0 && Chance(30) ? "r" : Pick(kLocalNames);
    std::string qname = prefix.empty() ? local : prefix + ":" + local;

    // declared is ordered by key, so the default namespace comes first, until the shuffle below.
    for (const auto& [p, uri] : declared) attrs.push_back({p.empty() ? "xmlns" : "xmlns:" + p, uri});
    std::set<std::string> names;
    // Two attributes may share neither a qualified name nor an expanded name. With a and b bound
    // to one URI, a:id and b:id clash on (uri, 'id'), and the second is skipped.
    std::set<std::pair<std::string, std::string>> expanded;
    for (int n = Uniform(4); n > 0; --n) {
      std::string name = Pick(kAttrNames);
      std::string uri;
      if (!bound.empty() && Chance(40)) {
        std::string p = Pick(bound);
        uri = Lookup(p);
        name = p + ":" + name;
      }
      // For an unprefixed name, find returns npos and npos + 1 wraps to 0, so the whole name is
      // kept.
      std::string attr_local = name.substr(name.find(':') + 1);
      if (names.count(name) || expanded.count({uri, attr_local})) continue;
      names.insert(name);
      expanded.insert({uri, attr_local});
      attrs.push_back({name, ""});
    }
    if (Chance(20)) attrs.push_back({"xml:lang", Chance(50) ? "en-GB" : ""});
    if (Chance(15)) attrs.push_back({"xml:space", Chance(50) ? "preserve" : "default"});
    bool base = Chance(5);
    if (base) attrs.push_back({"xml:base", "http://example.com/base/"});
    if (richer_) {
      // Relative bases, which Canonical XML 1.1 joins along the ancestors,
      // and other attributes of the xml namespace, which Canonical XML 1.0
      // carries into a subset (ids kept unique, as xml:id requires).
      if (!base && Chance(15)) attrs.push_back({"xml:base", Pick(kRelativeBases)});
      if (Chance(15)) attrs.push_back({"xml:id", "i" + std::to_string(next_id_++)});
      if (Chance(15)) attrs.push_back({"xml:foo", Chance(50) ? "f1" : "f2"});
    }
    // The shuffle uses the same engine, so attribute order is also reproducible.
    std::shuffle(attrs.begin(), attrs.end(), rng_);

    Add("<" + qname);
    for (const auto& [name, value] : attrs) {
      // Attributes named xmlns... or xml:... take their fixed values as written; all others get
      // random values.
      bool literal = name.rfind("xmlns", 0) == 0 || name.rfind("xml:", 0) == 0;
      Attribute(name, value, literal);
    }
    MaybeTagBlank();

    // The first element below the root to win its 25% draw is chosen, in document order.
    if (chosen_.empty() && depth > 0 && Chance(25)) chosen_ = path;
    // Nesting stops at depth 5, whose elements have no children.
    int children = depth < 5 ? Uniform(6) : 0;
    // An element without children is written half the time as an empty-element tag, otherwise as a
    // start and end tag.
    if (children == 0 && Chance(50)) {
      Add("/>");
    } else {
      Add(">");
      // Counts only element children, including those brought in by &mk;, so the indices in path
      // match element positions after reading.
      int element_index = 0;
      for (int i = 0; i < children; ++i) {
        // Out of eight draws: three give an element, two text, and one each a comment, an
        // instruction or CDATA.
        switch (Uniform(8)) {
          case 0: case 1: case 2: {
            std::vector<int> child = path;
            child.push_back(element_index++);
            Element(depth + 1, child);
            break;
          }
          case 3: case 4: element_index += Text(); break;
          case 5: Comment(); break;
          case 6: Instruction(); break;
          default: CData();
        }
      }
      Add("</" + qname);
      MaybeTagBlank();
      Add(">");
    }
    scopes_.pop_back();
  }

  // Each of a, b, c and #default joins with a 25% chance, space-separated and in that order; the
  // list may be empty.
  std::string PrefixList() {
    std::string list;
    std::vector<std::string> all = kPrefixes;
    all.push_back("#default");
    for (const auto& p : all)
      if (Chance(25)) list += (list.empty() ? "" : " ") + p;
    return list;
  }

  std::mt19937& rng_;
  RandomXmlDocument doc_;
  // One map per open element above the base xml scope; the last map is the current element's.
  std::vector<std::map<std::string, std::string>> scopes_;
  std::vector<std::string> entities_;
  std::vector<std::string> markup_entities_;
  bool richer_;
  // Makes xml:id values i0, i1, ... unique within one document.
  int next_id_ = 0;
  std::vector<int> chosen_;
};

}  // namespace

// A fresh Generator for each call, so entities and id counters start empty; only rng carries state
// from one call to the next.
RandomXmlDocument GenerateRandomXmlDocument(std::mt19937& rng, bool richer) {
  return Generator(rng, richer).Run();
}

}  // namespace quelvo::testing
