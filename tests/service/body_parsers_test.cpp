/*
 * Tests how a request body becomes form fields and files. ForEachFormField splits URL-encoded
 * text. ParseRequestBody chooses by content type between form decoding, multipart parsing and
 * leaving the body alone, and caps the number of fields. TWebRequest's file views point into the
 * body it owns until ReleaseBody or TakeBody.
 */
#include "service/body_parsers.h"

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/unicode.h"
#include "service/web_request.h"

namespace quelvo {
namespace {

using Lines = std::vector<std::u16string>;

// Collects each field the callback is given, in order, so that a case compares as a list.
Lines SplitFormFields(std::u16string_view text) {
  Lines fields;
  ForEachFormField(text, [&](std::u16string_view field) { fields.emplace_back(field); });
  return fields;
}

// The declared length is passed apart from the raw bytes, so a case can give zero or -1 for a body
// that is not empty.
TParsedBody Parse(std::string_view raw, std::u16string_view content_type, std::int64_t length,
                  std::size_t max_fields = kDefaultMaxFormFields) {
  return ParseRequestBody(raw, content_type, length, max_fields);
}

TParsedBody Parse(std::string_view raw, std::u16string_view content_type) {
  return Parse(raw, content_type, static_cast<std::int64_t>(raw.size()));
}

TEST(ForEachFormField, SeparatorsQuotesAndEmptyFields) {
  struct Case { std::u16string text; Lines fields; };
  // Both "&" and line breaks end a field; an empty field before an "&" is kept, but not one at the
  // end or between bare line breaks, e.g. "a\r\n&b" gives a, an empty field, and b.
  for (const Case& c : {
           // A quoted stretch hides "&"; a field that starts with a quote loses the quotes and
           // whatever follows the closing one, e.g. "\"q&r\"tail" gives q&r, and an unclosed quote
           // runs to the end.
           Case{u"a=1&b=2", {u"a=1", u"b=2"}},
           Case{u"a=1\r\nb=2\n", {u"a=1", u"b=2"}},
           Case{u"&a", {u"", u"a"}},
           Case{u"a&&b", {u"a", u"", u"b"}},
           Case{u"a\r\n&b", {u"a", u"", u"b"}},
           Case{u"a&", {u"a"}},
           Case{u"\r\n\r\n", {}},
           Case{u"a=\"x&y\"&b", {u"a=\"x&y\"", u"b"}},
           Case{u"\"q&r\"tail&b", {u"q&r", u"b"}},
           Case{u"\"open&rest", {u"open&rest"}},
       }) {
    EXPECT_EQ(SplitFormFields(c.text), c.fields) << Utf16ToUtf8(c.text);
  }
}

TEST(ParseRequestBody, PlainBodies) {
  struct Case { std::string raw; std::u16string content_type; Lines fields; };
  for (const Case& c : {
           // An empty type is form-decoded as well: "+" becomes a space and %2B a plus, and
           // escapes are decoded after splitting, so %26 and %0D%0A stay inside one field.
           Case{"abc+def%2B", u"", {u"abc def+"}},
           Case{"a=1&b=2", u"application/x-www-form-urlencoded", {u"a=1", u"b=2"}},
           Case{"a%26b=%0D%0A", u"", {u"a&b=\r\n"}},
           Case{"n=\xE9", u"application/x-www-form-urlencoded", {u"n=\u00E9"}},  // ANSI code page
           Case{"n=\xC3\xA9", u" Application/X-WWW-Form-URLEncoded ; charset=utf-8", {u"n=\u00E9"}},
           Case{"n=\xC3\xA9", u"", {u"n=\u00C3\u00A9"}},
       }) {
    // Bytes decode in the ANSI code page unless the type names charset utf-8, with the type
    // matched in any case and with spaces around it; so C3 A9 gives é with that charset but two
    // characters without it.
    TParsedBody body = Parse(c.raw, c.content_type);
    EXPECT_EQ(body.ContentFields.Lines(), c.fields) << c.raw;
    EXPECT_TRUE(body.Files.empty());
  }
  TParsedBody two = Parse("a=1&b=2", u"", 7);
  EXPECT_EQ(two.ContentFields.Text(), u"a=1\r\nb=2\r\n");
  // A declared length of zero or -1 gives no fields, although raw holds "a=1".
  EXPECT_EQ(Parse("a=1", u"", 0).ContentFields.Count(), 0u);
  EXPECT_EQ(Parse("a=1", u"", -1).ContentFields.Count(), 0u);
}

// Only a URL-encoded form is form-decoded: a "%" in a document or a text is
// no escape, and a multipart type in other than lower case is no form at all.
TEST(ParseRequestBody, OtherTypesAreNeverFormDecoded) {
  for (std::u16string type : {u"application/xml", u"text/xml; charset=utf-8", u"application/soap+xml",
                              u"text/plain", u"application/octet-stream", u"Multipart/form-data; boundary=x",
                              u"application/x-www-form-urlencodedx"}) {
    // The body holds a lone "%" and the bad escape %zz, which throw when form-decoded, so zero
    // fields and no exception show that the body was left alone.
    TParsedBody body = Parse("<r>50% descuento</r>&a=%zz", type);
    EXPECT_EQ(body.ContentFields.Count(), 0u) << Utf16ToUtf8(type);
    EXPECT_TRUE(body.Files.empty());
  }
}

TEST(ParseRequestBody, PlainBodyErrors) {
  // A truncated escape or one with non-hex digits throws EConvertError; bytes that are not UTF-8
  // under charset UTF-8 throw EEncodingError.
  EXPECT_THROW(Parse("a=%4", u""), EConvertError);
  EXPECT_THROW(Parse("a=%zz", u""), EConvertError);
  EXPECT_THROW(Parse("a=\xE9", u"application/x-www-form-urlencoded; charset=UTF-8"), EEncodingError);
}

// The cap counts fields and files alike, in both encodings, and refuses the
// first one past it; a body of nothing but separators stops there.
TEST(ParseRequestBody, FieldCap) {
  // Parts alternate between plain fields and files, followed by the closing delimiter, so that the
  // cap meets both kinds.
  auto multipart = [](int parts) {
    std::string raw;
    for (int i = 0; i < parts; ++i)
      raw += "--b\r\nContent-Disposition: form-data; name=\"f\"" +
             std::string(i % 2 ? "; filename=\"x\"" : "") + "\r\n\r\nv\r\n";
    return raw + "--b--\r\n";
  };
  struct Case { std::string raw; std::u16string type; std::size_t cap; bool refused; };
  for (const Case& c : {
           // Three "&" give three empty fields, exactly the cap, and a fourth is refused; a
           // million separators under the default cap are refused as well.
           Case{std::string(3, '&'), u"", 3, false},
           Case{std::string(4, '&'), u"", 3, true},
           Case{"a\r\n\r\nb&c", u"", 3, false},  // skipped line breaks are no fields
           Case{std::string(1 << 20, '&'), u"", kDefaultMaxFormFields, true},
           Case{multipart(3), u"multipart/form-data; boundary=b", 3, false},
           Case{multipart(4), u"multipart/form-data; boundary=b", 3, true},
       }) {
    // An accepted body must hold exactly cap items, fields and files counted together.
    if (!c.refused) {
      TParsedBody body = Parse(c.raw, c.type, static_cast<std::int64_t>(c.raw.size()), c.cap);
      EXPECT_EQ(body.ContentFields.Count() + body.Files.size(), c.cap) << c.raw.substr(0, 20);
      continue;
    }
    try {
      Parse(c.raw, c.type, static_cast<std::int64_t>(c.raw.size()), c.cap);
      ADD_FAILURE() << "not refused: " << c.raw.substr(0, 20);
    } catch (const ETooManyFormFields& e) {
      EXPECT_EQ(e.Message(), "Request body holds more than " + std::to_string(c.cap) +
                                 " form fields (QUELVO_MAX_FORM_FIELDS)");
    }
  }
}

// Each part opens with the delimiter line, then its headers, a blank line, the data, and the CRLF
// that comes before the next delimiter.
std::string Part(const std::string& headers, const std::string& data) {
  return "--XyZ\r\n" + headers + "\r\n\r\n" + data + "\r\n";
}

constexpr char16_t kType[] = u"multipart/form-data; boundary=XyZ";

TParsedBody ParseMultipart(const std::string& raw, std::u16string_view type = kType) {
  return Parse(raw, type);
}

TEST(ParseRequestBody, MultipartFilesAndFields) {
  std::string raw =
      "preamble\r\n" +
      Part("Content-Disposition: form-data; name=\"doc\"; filename=\"a.xml\"\r\nContent-Type: text/xml",
           "<a>\r\n--Xy</a>") +
      Part("content-disposition: form-data; name=filename", "C:\\certs\\x.p12") +
      Part("Content-Disposition: form-data; name=\"second\"; filename=\"b%20c.xml\"", "<b/>") +
      Part("Content-Disposition: form-data; name=\"typed\"\r\nContent-Type: text/plain", "dropped") +
      Part("Content-Disposition: form-data; filename=\"nameless.xml\"", "dropped") +
      Part("Content-Disposition: form-data; name=\"latin\"", "\xE9") + "--XyZ--\r\nepilogue";
  // The preamble and epilogue are ignored, and "\r\n--Xy" inside the data is no delimiter for
  // boundary XyZ. A lower-case header name and an unquoted name are accepted, and the filename is
  // percent-decoded. A field with its own Content-Type and a file with no name are dropped, and a
  // field's bytes decode in the ANSI code page.
  TParsedBody body = ParseMultipart(raw);
  ASSERT_EQ(body.Files.size(), 2u);
  EXPECT_EQ(body.Files[0].FieldName, u"doc");
  EXPECT_EQ(body.Files[0].FileName, u"a.xml");
  EXPECT_EQ(body.Files[0].ContentType, u"text/xml");
  EXPECT_EQ(body.Files[0].Data, "<a>\r\n--Xy</a>");
  EXPECT_EQ(body.Files[0].Stream()->ReadAll(), "<a>\r\n--Xy</a>");
  EXPECT_EQ(body.Files[1].FileName, u"b c.xml");
  EXPECT_EQ(body.Files[1].Data, "<b/>");
  // A part named "filename" without a filename parameter is an ordinary field, not a file.
  EXPECT_EQ(body.ContentFields.Lines(), (Lines{u"filename=C:\\certs\\x.p12", u"latin=\u00E9"}));
}

// A file is read where it is in the body; once the document is taken, the
// body and the files go and the fields stay.
TEST(ParseRequestBody, FilesPointIntoTheBodyUntilItIsReleased) {
  std::string raw = Part("Content-Disposition: form-data; name=\"doc\"; filename=\"a.xml\"", "<a/>") +
                    Part("Content-Disposition: form-data; name=\"f\"", "1") + "--XyZ--\r\n";
  std::string length = std::to_string(raw.size());
  TBytesViewStream input(raw);
  // The request reads its variables through the callback and its body from the stream; only
  // CONTENT_TYPE and CONTENT_LENGTH are given.
  TWebRequest request(
      [&](const std::string& name) -> std::optional<std::string> {
        if (name == "CONTENT_TYPE") return "multipart/form-data; boundary=XyZ";
        if (name == "CONTENT_LENGTH") return length;
        return std::nullopt;
      },
      Settings(), input);
  ASSERT_EQ(request.Files().size(), 1u);
  const std::string& body = request.RawContent();
  EXPECT_EQ(request.Files()[0].Data, "<a/>");
  // Data lies inside the request's own body string, so it is a view and not a copy.
  EXPECT_TRUE(request.Files()[0].Data.data() >= body.data() &&
              request.Files()[0].Data.data() < body.data() + body.size());
  // Releasing the body empties it and drops the files that point into it, while the decoded fields
  // stay.
  request.ReleaseBody();
  EXPECT_TRUE(request.RawContent().empty());
  EXPECT_TRUE(request.Files().empty());
  EXPECT_EQ(request.ContentFields().Lines(), Lines{u"f=1"});
}

// The document is handed over in the body's own memory, cut to the file;
// the body goes as when it is released, and the fields stay.
TEST(ParseRequestBody, TakingTheBodyCutsItToTheFileWithoutACopy) {
  std::string raw = Part("Content-Disposition: form-data; name=\"doc\"; filename=\"a.xml\"", "<a>x</a>") +
                    Part("Content-Disposition: form-data; name=\"f\"", "1") + "--XyZ--\r\n";
  std::string length = std::to_string(raw.size());
  auto variables = [&](const std::string& name) -> std::optional<std::string> {
    if (name == "CONTENT_TYPE") return "multipart/form-data; boundary=XyZ";
    if (name == "CONTENT_LENGTH") return length;
    return std::nullopt;
  };
  TBytesViewStream input(raw);
  TWebRequest request(variables, Settings(), input);
  const char* body = request.RawContent().data();
  std::string file = request.TakeBody(request.Files()[0].Data);
  EXPECT_EQ(file, "<a>x</a>");
  // The returned string starts at the body's first byte, so it owns the body's allocation with the
  // file's bytes moved to its start.
  EXPECT_EQ(file.data(), body);
  EXPECT_TRUE(request.RawContent().empty());
  EXPECT_TRUE(request.Files().empty());
  EXPECT_EQ(request.ContentFields().Lines(), Lines{u"f=1"});

  TBytesViewStream again(raw);
  TWebRequest whole(variables, Settings(), again);
  // A view into another string throws even though its bytes equal the body; with no argument, the
  // whole body is taken.
  EXPECT_THROW(whole.TakeBody(std::string_view(raw)), Exception);  // not the request's own bytes
  EXPECT_EQ(whole.TakeBody(), raw);
}

TEST(ParseRequestBody, MalformedMultipartGivesWhatIsWhole) {
  std::string field = Part("Content-Disposition: form-data; name=\"a\"", "1");
  struct Case { std::string raw; std::u16string type; Lines fields; };
  // Only parts closed by a following delimiter count: with no closing delimiter nothing is given,
  // and of two parts without one only the first is kept.
  for (const Case& c : {
           // The boundary may be quoted, and its parameter name may be in any case among other
           // parameters and extra spaces; with no boundary, back-to-back delimiters or a part with
           // no blank line, nothing is given.
           Case{field + "--XyZ--\r\n", kType, {u"a=1"}},
           Case{field, kType, {}},                                      // no closing delimiter
           Case{field + field, kType, {u"a=1"}},                        // the last part is unclosed
           Case{field + "--XyZ--", u"multipart/form-data", {}},         // no boundary
           Case{field + "--XyZ--", u"multipart/form-data; boundary=\"XyZ\"", {u"a=1"}},
           Case{field + "--XyZ--", u"multipart/form-data;  BOUNDARY=XyZ; charset=x", {u"a=1"}},
           Case{"--XyZ--XyZ--XyZ", kType, {}},                          // delimiters back to back
           Case{"--XyZ\r\nno blank line--XyZ--", kType, {}},
       }) {
    TParsedBody body = ParseMultipart(c.raw, c.type);
    EXPECT_EQ(body.ContentFields.Lines(), c.fields) << c.raw;
    EXPECT_TRUE(body.Files.empty());
  }
  // A bad escape in the boundary parameter throws EConvertError, where the other malformed bodies
  // give empty results.
  EXPECT_THROW(ParseMultipart(field, u"multipart/form-data; boundary=%4"), EConvertError);
}

TEST(HeaderParameter, NamesQuotesAndSemicolons) {
  std::u16string value = u"form-data; NAME=\"a;b\"; filename=\"%22q%22.xml\";x";
  // Parameter names match in any case, and a quoted value keeps its semicolon.
  EXPECT_EQ(HeaderParameter(value, u"name"), u"a;b");
  // The value is percent-decoded after unquoting: %22 gives a quote.
  EXPECT_EQ(HeaderParameter(value, u"filename"), u"\"q\".xml");
  EXPECT_EQ(HeaderParameter(value, u"missing"), u"");
  // A parameter with no "=" gives an empty value, the same as a missing one.
  EXPECT_EQ(HeaderParameter(value, u"x"), u"");
}

}  // namespace
}  // namespace quelvo
