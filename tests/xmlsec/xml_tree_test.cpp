/*
 * Checks the DOM tree operations: which edits are refused and with what error, sibling links and
 * indexes after edits, lookup by name, cloning, setting attributes, resolving prefixes, the
 * renaming done when elements are inserted, and creating each kind of node. Most tests load a
 * document with Load, change it, and compare Picture's text rendering of the tree with an expected
 * string. In that rendering, children sit in parentheses, attributes follow @, a namespace URI
 * sits in braces, and a default declaration shows as xmlns:. Failure runs an operation and gives
 * back the error it raised as "kind: message" text. Table cases hold std::function values, so each
 * operation runs only when its case is checked.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/xmlsec/dom_test_util.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

using testing::Failure;
using testing::Load;
using testing::Picture;

const std::u16string kDsig = u"http://www.w3.org/2000/09/xmldsig#";

TEST(XmlTree, RaisesTheTreeOperationErrors) {
  // other is a second, empty document; elements it creates belong to it, so adding them under r
  // must raise EXMLDOMWrongDocument.
  TElXMLDOMDocument doc, other;
  auto root = Load("<r><a><b/></a><c/></r>");
  TElXMLDOMElement* r = root->DocumentElement();
  TElXMLDOMNode* a = r->FirstChild();
  TElXMLDOMNode* b = a->FirstChild();
  TElXMLDOMNode* c = r->LastChild();
  // The lambdas reach the loaded document through d, and the cycle cases use &d as a node.
  TElXMLDOMDocument& d = *root;

  // Every case runs against the same loaded tree in table order, so a case that succeeds in part
  // leaves its change for the later cases and for the final picture.
  struct Case {
    std::function<void()> operation;
    std::string failure;
  } cases[] = {
      {[&] { r->AppendChild(other.CreateElement(u"x")); }, "EXMLDOMWrongDocument: Node.AppendChild"},
      {[&] { r->InsertBefore(other.CreateElement(u"x"), a); }, "EXMLDOMWrongDocument: Node.InsertBefore"},
      {[&] { d.AppendChild(&d); }, "EXMLDOMNotSupported: Node.AppendChild w/ Document"},
      {[&] { r->InsertBefore(&d, a); }, "EXMLDOMNotSupported: Node.InsertBefore w/ Document"},
      {[&] { r->AppendChild(d.CreateDocumentFragment()); }, "EXMLDOMNotSupported: Node.AppendChild w/ DocumentFragments"},
      {[&] { r->InsertBefore(d.CreateDocumentFragment(), a); }, "EXMLDOMNotSupported: Node.InsertBefore w/ DocumentFragment"},
      {[&] { b->AppendChild(r); }, "EXMLDOMHierarchyRequest: Node.AppendChild -> cycled appending"},
      {[&] { a->AppendChild(a); }, "EXMLDOMHierarchyRequest: Node.AppendChild -> cycled appending"},
      {[&] { c->AppendChild(b); }, "EXMLDOMHierarchyRequest: Node.AppendChild -> cannot reuse node"},
      {[&] { r->InsertBefore(b, c); }, "EXMLDOMHierarchyRequest: Node.InsertBefore -> cannot reuse node"},
      {[&] { r->InsertBefore(d.CreateElement(u"x"), b); }, "EXMLDOMHierarchyRequest: Node.InsertBefore"},
      {[&] { c->As<TElXMLDOMElement>()->SetAttributeNode(d.CreateAttribute(u"t")); 
             // The first call succeeds and attaches t to c. The second tries to set that same
             // attribute on r while c still owns it, which is refused; t stays on c, as the final
             // picture shows.
             r->SetAttributeNode(c->As<TElXMLDOMElement>()->FirstAttribute()); },
       "EXMLDOMInUseAttribute: NamedNodeMap.SetNamedItemNS"},
      {[&] { d.CreateElement(u""); }, "EXMLDOMSyntax: CreateElement w/ empty tag name"},
      {[&] { d.CreateElement(u"p:"); }, "EXMLDOMSyntax: CreateElement w/ empty tag name"},
      {[&] { d.CreateElementNS(kDsig, u"ds:"); }, "EXMLDOMSyntax: CreateElementNS w/ empty tag name"},
      {[&] { r->SetAttribute(u"", u"v"); }, "EXMLDOMSyntax: SetAttribute w/ empty name"},
      {[&] { r->SetAttributeNS(u"urn:x", u"p:", u"v"); }, "EXMLDOMSyntax: SetAttributeNS w/ empty name"},
      {[&] { d.CloneNode(false); }, "EXMLDOMNotSupported: CloneNode isn't implemented for TElXMLDOMDocument"},
      {[&] { Load("<!DOCTYPE r><r/>")->DocumentType()->CloneNode(true); },
       "EXMLDOMNotSupported: CloneNode isn't implemented for TElXMLDOMDocumentType"},
      {[&] { d.CreateAttribute(u"q")->SetQuote(u'`'); },
       "EXMLDOMIndexSize: TElXMLDOMCharacterData: invalid attribute quote"},
      // Sound forms where nothing is said: no children under text, no
      // attribute among children, no cycle through InsertBefore.
      {[&] { d.CreateTextNode(u"t")->AppendChild(d.CreateElement(u"x")); },
       "EXMLDOMHierarchyRequest: Node.AppendChild -> node cannot be a child here"},
      {[&] { r->AppendChild(d.CreateAttribute(u"x")); },
       "EXMLDOMHierarchyRequest: Node.AppendChild -> node cannot be a child here"},
      {[&] {
         // mid becomes top's child, so inserting top under mid would make top its own descendant.
         TElXMLDOMElement* top = d.CreateElement(u"top");
         TElXMLDOMElement* mid = d.CreateElement(u"mid");
         top->AppendChild(mid);
         mid->AppendChild(d.CreateElement(u"low"));
         mid->InsertBefore(top, mid->FirstChild());
       },
       "EXMLDOMHierarchyRequest: Node.InsertBefore -> cycled inserting"},
      {[&] { r->RemoveChild(b); }, "EXMLDOMHierarchyRequest: Node.RemoveChild"},
  };
  // An empty string from Failure would mean the operation raised nothing, so each mismatch names
  // the case that went wrong.
  for (const Case& test : cases) EXPECT_EQ(Failure(test.operation), test.failure);
  // None of the refused operations changed the tree.
  EXPECT_EQ(Picture(root.get()), "r(a(b),c @t=\"\")");
}

TEST(XmlTree, KeepsSiblingLinksAndRelativeIndexes) {
  auto doc = Load("<r><a/><b/><c/></r>");
  TElXMLDOMElement* r = doc->DocumentElement();
  TElXMLDOMNode* b = r->FindNode(u"b");
  // Trace: a,b,c becomes x,a,b,c; y before b gives x,a,y,b,c; removing a gives x,y,b,c; replacing
  // the last child c with z gives x,y,b,z.
  TElXMLDOMNode* x = r->InsertBefore(doc->CreateElement(u"x"), r->FirstChild());
  r->InsertBefore(doc->CreateElement(u"y"), b);
  r->RemoveChild(r->FindNode(u"a"));
  TElXMLDOMNode* z = doc->CreateElement(u"z");
  r->ReplaceChild(z, r->LastChild());
  EXPECT_EQ(Picture(doc.get()), "r(x,y,b,z)");
  int index = 0;
  // RelativeIndex must match each child's position 0 to 3 after inserts, a removal and a replace,
  // so indexes are kept in step with the sibling chain.
  for (TElXMLDOMNode* n = r->FirstChild(); n; n = n->NextSibling()) EXPECT_EQ(n->RelativeIndex(), index++);
  EXPECT_EQ(x->PreviousSibling(), nullptr);
  EXPECT_EQ(z->PreviousSibling(), b);
  EXPECT_EQ(r->LastChild(), z);
  EXPECT_EQ(r->ChildNodes().Length(), 4);
  EXPECT_EQ(r->ChildNodes().GetItem(2), b);
  // With four children, index 4 is past the end and gives nullptr rather than an error.
  EXPECT_EQ(r->ChildNodes().GetItem(4), nullptr);
  // A node list built with a name lists only the children of that name, and z is the first.
  EXPECT_EQ(TElXMLDOMNodeList(r, u"z").GetItem(0), z);
}

TEST(XmlTree, FindsNodesByExactNameAtTheRequestedDepth) {
  auto doc = Load("<r><ds:Signature xmlns:ds=\"d\"/><a><Signature n=\"1\"/></a><Signature n=\"2\"/></r>");
  TElXMLDOMElement* r = doc->DocumentElement();
  // Without the flag only direct children are searched, so the match is the second Signature
  // (n=2), not the one inside a.
  EXPECT_EQ(r->FindNode(u"Signature")->As<TElXMLDOMElement>()->GetAttribute(u"n"), u"2");
  // With true the search goes deeper, and the nested n=1 comes first in document order.
  EXPECT_EQ(r->FindNode(u"Signature", true)->As<TElXMLDOMElement>()->GetAttribute(u"n"), u"1");
  // Names are matched exactly as written: the plain name skips the prefixed element, while the
  // full qualified name finds it.
  EXPECT_EQ(r->FindNode(u"ds:Signature")->LocalName(), u"Signature");
  // The match is case-sensitive.
  EXPECT_EQ(r->FindNode(u"signature", true), nullptr);
}

TEST(XmlTree, CopiesNodesWithTheirAttributes) {
  auto doc = Load("<!DOCTYPE r [<!ENTITY e 'v'>]><r><a x='1' y=\"&amp;\">t<b/>&e;<!--c--></a></r>");
  TElXMLDOMElement* a = doc->DocumentElement()->FirstChild()->As<TElXMLDOMElement>();
  a->SetAttribute(u"z", u"set");
  auto* deep = a->CloneNode(true)->As<TElXMLDOMElement>();
  auto* shallow = a->CloneNode(false)->As<TElXMLDOMElement>();
  // A clone is detached, with no parent, but still belongs to the source's document.
  EXPECT_EQ(deep->ParentNode(), nullptr);
  EXPECT_EQ(deep->OwnerDocument(), doc.get());
  EXPECT_EQ(Picture(deep), Picture(a));
  // A shallow copy keeps every attribute, with its quote style and raw value text, but no
  // children.
  EXPECT_EQ(Picture(shallow), "a @x='1' @y=\"&amp;\" @z=\"set\"");
  // x came from parsing and is not Specified; z was set by program and is, and the clone keeps
  // both flags.
  EXPECT_FALSE(deep->GetAttributeNode(u"x")->Specified());
  EXPECT_TRUE(deep->GetAttributeNode(u"z")->Specified());
  // Changing the clone's attribute and first text leaves the source unchanged, so the copies are
  // independent.
  deep->SetAttribute(u"x", u"2");
  deep->FirstChild()->SetNodeValue(u"changed");
  EXPECT_EQ(Picture(a), "a @x='1' @y=\"&amp;\" @z=\"set\"(\"t\",b,&e;,<!--c-->)");
}

TEST(XmlTree, SetsAttributesByNameAndNamespace) {
  auto doc = Load("<!DOCTYPE r [<!ENTITY e 'v'>]><r xmlns:p=\"urn:p\" a=\"1\" p:b=\"2\" v=\"x&amp;&#65;&#x42;&e;\"/>");
  TElXMLDOMElement* r = doc->DocumentElement();
  // GetAttribute resolves the references: &amp;, then &#65; and &#x42; as A and B, and the entity
  // e as v.
  EXPECT_EQ(r->GetAttribute(u"v"), u"x&ABv");
  EXPECT_EQ(r->GetAttributeNS(u"urn:p", u"b"), u"2");
  r->SetAttribute(u"a", u"one");
  r->SetAttribute(u"q:c", u"3");  // a new attribute keeps the whole name as local name
  r->SetAttributeNS(u"urn:p", u"p:b", u"two");
  r->SetAttributeNS(u"", u"xmlns:p", u"urn:p");  // an existing declaration is updated, not repeated
  // The picture keeps v's raw reference text. a and p:b are changed in place, and the new q:c goes
  // last.
  EXPECT_EQ(Picture(doc.get()),
            "<!DOCTYPE r>,r @xmlns:p=\"urn:p\" @a=\"one\" @p:b{urn:p}=\"two\" @v=\"x&amp;&#65;&#x42;&e;\" @q:c=\"3\"");
  EXPECT_EQ(r->GetAttributeNode(u"q:c")->LocalName(), u"q:c");
  // An attribute set by program counts as Specified; v, as parsed, does not.
  EXPECT_TRUE(r->GetAttributeNode(u"a")->Specified());
  EXPECT_FALSE(r->GetAttributeNode(u"v")->Specified());
  r->RemoveAttribute(u"a");
  EXPECT_FALSE(r->HasAttribute(u"a"));
  // Order before removal is xmlns:p, a, p:b, v, q:c; once a is gone, p:b moves from index 2 to 1
  // and its RelativeIndex follows.
  EXPECT_EQ(r->Attributes().GetItem(1)->NodeName(), u"p:b");
  EXPECT_EQ(r->Attributes().GetItem(1)->RelativeIndex(), 1);
}

TEST(XmlTree, ResolvesPrefixesThroughAncestors) {
  auto doc = Load("<r xmlns=\"urn:d\" xmlns:p=\"urn:p\"><a xmlns:p=\"urn:q\"><b/></a></r>");
  auto* b = doc->DocumentElement()->FindNode(u"b", true)->As<TElXMLDOMElement>();
  // a's own declaration of p (urn:q) is nearer to b than r's (urn:p), so it wins.
  EXPECT_EQ(b->GetCurrentNSURI(u"p"), u"urn:q");
  // The empty prefix resolves to the default namespace declared on r.
  EXPECT_EQ(b->GetCurrentNSURI(u""), u"urn:d");
  // The xml prefix resolves without any declaration in the document.
  EXPECT_EQ(b->GetCurrentNSURI(u"xml"), u"http://www.w3.org/XML/1998/namespace");
  // An unbound prefix gives an empty string, not an error.
  EXPECT_EQ(b->GetCurrentNSURI(u"none"), u"");
}

// Elements made by program take the names the declarations at their new
// place give them.
TEST(XmlTree, UpdatesPrefixesOnInsertion) {
  // Each case loads its own document, so no case sees another's changes.
  struct Case {
    const char* what;
    const char* document;
    std::function<void(TElXMLDOMDocument&, TElXMLDOMElement*)> change;
    const char* picture;
  } cases[] = {
      {"a prefix bound to the namespace is taken", "<r xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"/>",
       [](TElXMLDOMDocument& d, TElXMLDOMElement* r) {
         // Both elements are made without a prefix; once appended where ds is bound to the same
         // URI, both the element and its child are shown with ds.
         TElXMLDOMElement* s = d.CreateElementNS(kDsig, u"Signature");
         s->AppendChild(d.CreateElementNS(kDsig, u"SignedInfo"));
         r->AppendChild(s);
       },
       "r @xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"(ds:Signature{http://www.w3.org/2000/09/xmldsig#}"
       "(ds:SignedInfo{http://www.w3.org/2000/09/xmldsig#}))"},
      {"the default namespace wins over a prefix",
       "<r xmlns=\"http://www.w3.org/2000/09/xmldsig#\" xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"/>",
       [](TElXMLDOMDocument& d, TElXMLDOMElement* r) { r->AppendChild(d.CreateElementNS(kDsig, u"x:Signature")); },
       "r{http://www.w3.org/2000/09/xmldsig#} @xmlns:=\"http://www.w3.org/2000/09/xmldsig#\" "
       "@xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"(Signature{http://www.w3.org/2000/09/xmldsig#})"},
      {"nothing bound: names stay", "<r xmlns=\"urn:doc\"/>",
       [](TElXMLDOMDocument& d, TElXMLDOMElement* r) { r->AppendChild(d.CreateElementNS(kDsig, u"Signature")); },
       "r{urn:doc} @xmlns:=\"urn:doc\"(Signature{http://www.w3.org/2000/09/xmldsig#})"},
      {"an element without namespace takes the default one", "<r xmlns=\"urn:doc\"/>",
       [](TElXMLDOMDocument& d, TElXMLDOMElement* r) { r->AppendChild(d.CreateElement(u"x")); },
       "r{urn:doc} @xmlns:=\"urn:doc\"(x{urn:doc})"},
      {"a shadowed prefix is not taken", "<r xmlns:p=\"urn:u\"><a xmlns:p=\"urn:v\"/></r>",
       [](TElXMLDOMDocument& d, TElXMLDOMElement* r) {
         // a rebinds p to urn:v, so under a p no longer means urn:u and x keeps its plain name.
         r->FirstChild()->AppendChild(d.CreateElementNS(u"urn:u", u"x"));
       },
       "r @xmlns:p=\"urn:u\"(a @xmlns:p=\"urn:v\"(x{urn:u}))"},
      {"the nearest declaration is taken", "<r xmlns:p=\"urn:u\"><a xmlns:q=\"urn:u\"/></r>",
       [](TElXMLDOMDocument& d, TElXMLDOMElement* r) {
         // z is not declared anywhere, and the picture shows the attribute taking the q prefix as
         // well.
         TElXMLDOMElement* x = d.CreateElementNS(u"urn:u", u"x");
         x->SetAttributeNS(u"urn:u", u"z:attr", u"1");
         // The null reference node makes x a's child; the nearest declaration, q on a, wins over p
         // on r.
         r->FirstChild()->InsertBefore(x, nullptr);
       },
       "r @xmlns:p=\"urn:u\"(a @xmlns:q=\"urn:u\"(q:x{urn:u} @q:attr{urn:u}=\"1\"))"},
      {"no prefix update when disabled", "<r xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"/>",
       [](TElXMLDOMDocument& d, TElXMLDOMElement* r) { r->AppendChild(d.CreateElementNS(kDsig, u"Signature"), true); },
       "r @xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"(Signature{http://www.w3.org/2000/09/xmldsig#})"},
      {"a declaration set later renames the subtree", "<r/>",
       [](TElXMLDOMDocument& d, TElXMLDOMElement* r) {
         TElXMLDOMElement* s = d.CreateElementNS(kDsig, u"Signature");
         s->AppendChild(d.CreateElementNS(kDsig, u"SignedInfo"));
         r->AppendChild(s);
         // The declaration is added after insertion, and both s and its child take the ds prefix.
         s->SetAttributeNS(u"http://www.w3.org/2000/xmlns/", u"xmlns:ds", kDsig);
       },
       "r(ds:Signature{http://www.w3.org/2000/09/xmldsig#} @xmlns:ds{http://www.w3.org/2000/xmlns/}="
       "\"http://www.w3.org/2000/09/xmldsig#\"(ds:SignedInfo{http://www.w3.org/2000/09/xmldsig#}))"},
      {"a default declaration gives a plain element its namespace", "<r/>",
       [](TElXMLDOMDocument& d, TElXMLDOMElement* r) {
         TElXMLDOMElement* s = d.CreateElement(u"Signature");
         r->AppendChild(s);
         // An empty namespace with the name xmlns is read as a default declaration, which gives s
         // the dsig namespace.
         s->SetAttributeNS(u"", u"xmlns", kDsig);
       },
       "r(Signature{http://www.w3.org/2000/09/xmldsig#} @xmlns:=\"http://www.w3.org/2000/09/xmldsig#\")"},
  };
  for (const Case& c : cases) {
    auto doc = Load(c.document);
    c.change(*doc, doc->DocumentElement());
    EXPECT_EQ(Picture(doc.get()), c.picture) << c.what;
  }
}

TEST(XmlTree, MakesNodesOfEveryKind) {
  TElXMLDOMDocument doc;
  // A new document starts with version 1.0 and FStandAlone at -1.
  EXPECT_EQ(doc.FXMLVersion, u"1.0");
  EXPECT_EQ(doc.FStandAlone, -1);
  EXPECT_EQ(doc.XmlNS()->NodeValue(), u"http://www.w3.org/XML/1998/namespace");
  // The qualified name p:root is split into prefix p and local name root.
  TElXMLDOMElement* root = doc.CreateElementNS(u"urn:r", u"p:root");
  doc.AppendChild(root);
  root->AppendChild(doc.CreateTextNode(u"t"));
  root->AppendChild(doc.CreateComment(u"c"));
  root->AppendChild(doc.CreateCDATASection(u"d"));
  root->AppendChild(doc.CreateProcessingInstruction(u"pi", u"x=1"));
  // A name starting with # is rendered as a character reference; its NodeValue reads "$E9" and its
  // CharacterCode is 0xE9 (233).
  root->AppendChild(doc.CreateEntityReference(u"#xE9"));
  // A plain name such as amp is rendered as a named reference.
  root->AppendChild(doc.CreateEntityReference(u"amp"));
  EXPECT_EQ(Picture(&doc), "p:root{urn:r}(\"t\",<!--c-->,<![CDATA[d]]>,<?pi x=1?>,&#xE9;,&amp;)");
  EXPECT_EQ(root->Prefix(), u"p");
  EXPECT_EQ(root->LocalName(), u"root");
  EXPECT_EQ(root->LastChild()->PreviousSibling()->NodeValue(), u"$E9");
  EXPECT_EQ(root->LastChild()->PreviousSibling()->As<TElXMLDOMEntityReference>()->CharacterCode(), 0xE9);
  // The element appended to the document becomes its DocumentElement.
  EXPECT_EQ(doc.DocumentElement(), root);
}

}  // namespace
}  // namespace quelvo
