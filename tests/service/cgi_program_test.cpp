// The CGI program seen from the web server: environment and body in, exact
// bytes out, exit code 0.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "cgi_process.h"

namespace quelvo::testing {
namespace {

using Env = std::map<std::string, std::string>;

class CgiProgram : public ::testing::Test {
 protected:
  // CONTENT_LENGTH is set only for a non-empty body, so requests without a body carry no length
  // variable at all.
  Env Request(const std::string& path, const std::string& body = "") const {
    Env env{{"SERVER_PROTOCOL", "HTTP/1.1"}, {"REQUEST_METHOD", "POST"}, {"PATH_INFO", path},
            {"QUELVO_CONFIG_DIR", config.Path()}};
    if (!body.empty()) env["CONTENT_LENGTH"] = std::to_string(body.size());
    return env;
  }
  // Every answer must come with exit code 0, including the 500 and 400 error pages. The EXPECT
  // still lets the test compare the output.
  std::string Answer(const Env& env, const std::string& body = "") const {
    CgiResult result = RunCgi(env, body);
    EXPECT_EQ(result.exit_code, 0);
    return result.output;
  }
  static std::string Page200(const std::string& body) { return HeaderBlock("200 OK", body.size()) + body; }
  // Firma.cfg naming the test signer's PKCS #12 file.
  void ConfigureSigner() const {
    config.Write("Firma.cfg", "FILENAME=" + std::string(QUELVO_SOURCE_DIR) +
                                  "/tests/fixtures/certs/signer.p12\r\nPASSWORD=quelvo-test\r\n");
  }
  // When no Firma.cfg exists, GetData answers 200 with the full path it looked for, followed by "
  // - ".
  std::string NoConfigAnswer() const { return Page200("No existe " + config.Path() + "Firma.cfg - "); }

  TempDir config;
};

TEST_F(CgiProgram, HeaderBlockAndBodyExactly) {
  EXPECT_EQ(Answer(Request("/GetData")), NoConfigAnswer());
  Env no_protocol = Request("/GetData");
  no_protocol.erase("SERVER_PROTOCOL");
  // Without SERVER_PROTOCOL the program writes the body alone, with no header block.
  EXPECT_EQ(Answer(no_protocol), "No existe " + config.Path() + "Firma.cfg - ");
}

TEST_F(CgiProgram, ConfigurationDirectoryDefaultsToTheProgramsOwn) {
  // canonical resolves links, so the expected path matches the directory the program reports.
  std::string program_dir =
      std::filesystem::canonical(std::string(QUELVO_BINARY_DIR) + "/quelvo").parent_path().string() + "/";
  // The test is skipped rather than failed, since a real Firma.cfg beside the program would change
  // the answer.
  if (std::filesystem::exists(program_dir + "Firma.cfg")) GTEST_SKIP() << "a Firma.cfg lies beside the program";
  Env env = Request("/GetData");
  env.erase("QUELVO_CONFIG_DIR");
  EXPECT_EQ(Answer(env), Page200("No existe " + program_dir + "Firma.cfg - "));
}

TEST_F(CgiProgram, ActionTableChoosesByWholePathIgnoringCase) {
  // Any path other than exactly GetData or SetData, in any case, falls through to Firmar. Firmar
  // answers a missing config with this message, using a lowercase "firma.cfg".
  const std::string firmar = Page200("No se pudo cargar Config desde " + config.Path() + "firma.cfg");
  struct Case { std::string path; std::string answer; };
  // "/GetData/" and "/GetData/x" reach Firmar, because matching takes the whole path, not a
  // prefix.
  for (const Case& c : {Case{"/GetData", NoConfigAnswer()}, Case{"/getdata", NoConfigAnswer()},
                        Case{"/GETDATA", NoConfigAnswer()}, Case{"/GetData/", firmar},
                        Case{"/GetData/x", firmar}, Case{"/setdata.x", firmar}, Case{"/Firmar", firmar},
                        Case{"/firmar", firmar}, Case{"/anything", firmar}, Case{"/", firmar},
                        Case{"", firmar}}) {
    EXPECT_EQ(Answer(Request(c.path)), c.answer) << c.path;
  }
  // A client header cannot stand in for the path the server sets.
  Env header_path = Request("");
  header_path.erase("PATH_INFO");
  // HTTP_PATH_INFO is ignored, so with PATH_INFO removed the empty path routes to Firmar.
  header_path["HTTP_PATH_INFO"] = "/GetData";
  EXPECT_EQ(Answer(header_path), firmar);

  // SetData without a body still writes Firma.cfg with both values empty, and answers 200 with an
  // empty body.
  EXPECT_EQ(Answer(Request("/SetData")), HeaderBlock("200 OK", 0));
  EXPECT_EQ(config.Read("Firma.cfg"), "FILENAME=\r\nPASSWORD=\r\n");
}

TEST_F(CgiProgram, SetDataGetDataRoundTrip) {
  // %2F decodes to "/", %3D to "=" and %2B to "+". The UTF-8 pair %C3%A9 becomes the single
  // windows-1252 byte 0xE9 in the file, and the unknown field "other" is not stored.
  std::string body = "filename=%2Fcerts%2Fa%3Db.p12&password=s%C3%A9cret%2B1&other=x";
  EXPECT_EQ(Answer(Request("/setdata", body), body), HeaderBlock("200 OK", 0));
  EXPECT_EQ(config.Read("Firma.cfg"), "FILENAME=/certs/a=b.p12\r\nPASSWORD=s\xE9" "cret+1\r\n");
  struct stat info{};
  ASSERT_EQ(stat((config.Path() + "Firma.cfg").c_str(), &info), 0);
  // The file holding the password is created with owner-only read and write permission.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The password is never shown, only whether there is one.
  EXPECT_EQ(Answer(Request("/GetData")), Page200("/certs/a=b.p12 - ********"));

  // A later SetData without fields overwrites both values with empty ones instead of keeping the
  // old ones.
  EXPECT_EQ(Answer(Request("/setdata")), HeaderBlock("200 OK", 0));
  EXPECT_EQ(Answer(Request("/GetData")), Page200(" - "));
  // Exactly one entry remains, so writing leaves no temporary file beside Firma.cfg.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(config.Path()), {}), 1);  // no leftovers
}

TEST_F(CgiProgram, ConfigurationNameInAnyCaseIsOneFile) {
  // The file name and its keys are matched in any case, and bare "\n" line ends are accepted.
  config.Write("FIRMA.CFG", "filename=/x.p12\nPassword=\r\n");
  EXPECT_EQ(Answer(Request("/GetData")), Page200("/x.p12 - "));
  EXPECT_EQ(Answer(Request("/Firmar")), Page200("No existe archivo \"/x.p12\""));
  std::string body = "filename=/y.p12";
  Answer(Request("/setdata", body), body);
  // SetData rewrites the file under the name it found, with canonical key case and CRLF line ends,
  // instead of creating a second file.
  EXPECT_EQ(config.Read("FIRMA.CFG"), "FILENAME=/y.p12\r\nPASSWORD=\r\n");
  EXPECT_FALSE(std::filesystem::exists(config.Path() + "Firma.cfg"));
}

TEST_F(CgiProgram, FirmarReportsMissingCertificateFile) {
  config.Write("Firma.cfg", "PASSWORD=x\r\n");
  // A missing FILENAME key counts as an empty name and is reported as a missing file.
  EXPECT_EQ(Answer(Request("/Firmar")), Page200("No existe archivo \"\""));
  config.Write("Firma.cfg", "FILENAME=" + config.Path() + "\r\n");  // a directory is no file
  EXPECT_EQ(Answer(Request("/Firmar")), Page200("No existe archivo \"" + config.Path() + "\""));
}

TEST_F(CgiProgram, FirmarReportsCertificatesThatCannotSign) {
  const std::string certs = std::string(QUELVO_SOURCE_DIR) + "/tests/fixtures/certs/";
  config.Write("not-pkcs12.p12", "plain text");
  struct Case { std::string file, password, answer; };
  // A wrong password and a file that is not PKCS #12 give the same message. A container without a
  // private key gets its own message.
  for (const Case& c : {Case{certs + "signer.p12", "wrong", "No se pudo cargar PFX"},
                        Case{config.Path() + "not-pkcs12.p12", "quelvo-test", "No se pudo cargar PFX"},
                        Case{certs + "nokey.p12", "quelvo-test", "Certificado no tiene clave privada"}}) {
    config.Write("Firma.cfg", "FILENAME=" + c.file + "\r\nPASSWORD=" + c.password + "\r\n");
    EXPECT_EQ(Answer(Request("/Firmar")), Page200(c.answer)) << c.file;
  }
  // A key file above the limit is not read at all.
  ConfigureSigner();
  Env small_limit = Request("/Firmar");
  // With the limit at 100 bytes, the valid signer.p12 is refused with the same message as a wrong
  // password.
  small_limit["QUELVO_MAX_PFX"] = "100";
  EXPECT_EQ(Answer(small_limit), Page200("No se pudo cargar PFX"));
}

TEST_F(CgiProgram, ContentLengthDecidesTheBody) {
  struct Case { std::string length_variable, length, stdin_bytes, stored_filename; };
  for (const Case& c : {
           // Empty, negative, non-numeric and overflowing lengths all count as no body, so the
           // stored filename is empty. A valid length caps the read: "10" takes only "filename=a"
           // from "filename=abcdef".
           Case{"CONTENT_LENGTH", "", "filename=a", ""},
           Case{"CONTENT_LENGTH", "-5", "filename=a", ""},
           Case{"CONTENT_LENGTH", "abc", "filename=a", ""},
           Case{"CONTENT_LENGTH", "99999999999999999999999", "filename=a", ""},
           Case{"CONTENT_LENGTH", "10", "filename=abcdef", "a"},            // no more than announced
           Case{"CONTENT_LENGTH", "1000000", "filename=short", "short"},  // short body: what came
           Case{"HTTP_CONTENT_LENGTH", "10", "filename=abcdef", "a"},       // the name asked for first
       }) {
    // Request gets no body here, so CONTENT_LENGTH is unset and only the variable under test
    // carries a length.
    Env env = Request("/setdata");
    env[c.length_variable] = c.length;
    EXPECT_EQ(Answer(env, c.stdin_bytes), HeaderBlock("200 OK", 0)) << c.length;
    EXPECT_EQ(config.Read("Firma.cfg"), "FILENAME=" + c.stored_filename + "\r\nPASSWORD=\r\n") << c.length;
  }
}

TEST_F(CgiProgram, MultipartFormFields) {
  std::string body =
      "--b\r\nContent-Disposition: form-data; name=\"FileName\"\r\n\r\n/m.p12\r\n"
      "--b\r\nContent-Disposition: form-data; name=\"password\"\r\n\r\npw\r\n--b--\r\n";
  Env env = Request("/setdata", body);
  // Multipart field names match in any case ("FileName"), and the CRLF before each boundary is not
  // part of the value.
  env["CONTENT_TYPE"] = "multipart/form-data; boundary=b";
  Answer(env, body);
  EXPECT_EQ(config.Read("Firma.cfg"), "FILENAME=/m.p12\r\nPASSWORD=pw\r\n");
}

TEST_F(CgiProgram, AnsiCodePageIsASetting) {
  std::string body = "filename=%D0%96%C3%A9";  // Cyrillic Zhe and e-acute
  Answer(Request("/setdata", body), body);
  // Under the default code page, Zhe has no byte and becomes "?" while e-acute becomes 0xE9. Under
  // windows-1251, Zhe is 0xC6 and e-acute becomes "?".
  EXPECT_EQ(config.Read("Firma.cfg"), "FILENAME=?\xE9\r\nPASSWORD=\r\n");
  Env cyrillic = Request("/setdata", body);
  cyrillic["QUELVO_ANSI_CODEPAGE"] = "windows-1251";
  Answer(cyrillic, body);
  EXPECT_EQ(config.Read("Firma.cfg"), "FILENAME=\xC6?\r\nPASSWORD=\r\n");
}

TEST_F(CgiProgram, ActionFailureIsAnEscapedErrorPageAndWritesNothing) {
  std::string good = "filename=/keep.p12";
  Answer(Request("/setdata", good), good);
  // "%<b" is no valid escape. The error reports position 10, counting from 1, where the "%" stands
  // in the body.
  std::string bad = "filename=%<b>";
  std::string page =
      "<html><body><h1>Internal Application Error</h1>\r\n"
      "<p>Invalid URL encoded character (%&lt;b) at position 10\r\n"
      "<p><hr width=\"100%\"><i>/SETDATA</i></body></html>";
  // The 500 page repeats the path as sent ("/SETDATA") and HTML-escapes the bad text, and the
  // earlier Firma.cfg is left unchanged.
  EXPECT_EQ(Answer(Request("/SETDATA", bad), bad), HeaderBlock("500 Internal Server Error", page.size()) + page);
  EXPECT_EQ(config.Read("Firma.cfg"), "FILENAME=/keep.p12\r\nPASSWORD=\r\n");

  // The path is escaped as well; this one reaches Firmar, whose
  // configuration file claims UTF-8 and then is not.
  config.Write("Firma.cfg", "\xEF\xBB\xBF" "FILENAME=\xE9\r\n");
  std::string output = Answer(Request("/<script>&\""));
  EXPECT_NE(output.find("No mapping for the Unicode character exists in the target multi-byte code page"
                        "\r\n<p><hr width=\"100%\"><i>/&lt;script&gt;&amp;&quot;</i></body></html>"),
            std::string::npos)
      << output;
  // rfind from position 0 can only match at the start, so this checks that the output begins with
  // the 500 status line.
  EXPECT_EQ(output.rfind("Status: 500 Internal Server Error\r\n", 0), 0u);
}

TEST_F(CgiProgram, SetDataIntoAMissingDirectoryFailsCleanly) {
  Env env = Request("/setdata");
  // The named directory does not exist, so creating Firma.cfg fails. The message carries the
  // system error text, escaped with &quot;.
  env["QUELVO_CONFIG_DIR"] = config.Path() + "missing";
  std::string output = Answer(env);
  EXPECT_EQ(output.rfind("Status: 500 Internal Server Error\r\n", 0), 0u);
  EXPECT_NE(output.find("Cannot create file &quot;" + config.Path() + "missing/Firma.cfg&quot;. No such file or directory"),
            std::string::npos)
      << output;
  // Nothing is created in the parent directory either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(config.Path()), {}), 0);
}

TEST_F(CgiProgram, SetDataRefusalsWriteNothing) {
  std::string good = "filename=/keep.p12&password=pw";
  Answer(Request("/setdata", good), good);
  const std::string kept = "FILENAME=/keep.p12\r\nPASSWORD=pw\r\n";
  ASSERT_EQ(config.Read("Firma.cfg"), kept);
  struct Case { std::string method, origin, host, body, message, type = ""; };
  for (const Case& c : {
           // Each row must answer 500 with its message and leave the kept file unchanged. The rows
           // cover a wrong method (case matters, so "post" is refused), an Origin differing from
           // Host, CR, LF or NUL in a value, an over-long value, too many fields, and a body that
           // is not a form.
           Case{"GET", "", "", "", "setdata accepts only POST requests, not &quot;GET&quot;"},
           Case{"post", "", "", "filename=/x", "setdata accepts only POST requests, not &quot;post&quot;"},
           Case{"POST", "http://evil.example", "quelvo.example", "filename=/x",
                "setdata refused a request from another origin (http://evil.example)"},
           Case{"POST", "null", "quelvo.example", "filename=/x", "from another origin (null)"},
           Case{"POST", "http://quelvo.example:81", "quelvo.example", "filename=/x", "from another origin"},
           Case{"POST", "", "", "filename=/x%0D%0APASSWORD=taken", "the filename value holds a line break"},
           Case{"POST", "", "", "password=a%0Ab", "the password value holds a line break"},
           Case{"POST", "", "", "filename=/etc/passwd%00.p12", "the filename value holds a NUL character"},
           // A page served over https is another origin than this plain http request.
           Case{"POST", "https://quelvo.example", "quelvo.example", "filename=/x", "from another origin"},
           Case{"POST", "", "", "password=" + std::string(4097, 'p'),
                "the password value is longer than 4096 characters (QUELVO_MAX_CONFIG_VALUE)"},
           Case{"POST", "", "", std::string(1000, '&') + "filename=/x",
                "Request body holds more than 1000 form fields (QUELVO_MAX_FORM_FIELDS)"},
           // A body that is no form has no fields, and would erase both values.
           Case{"POST", "", "", "filename=/x", "setdata reads a form", "text/plain"},
           Case{"POST", "", "", "<filename>50% off</filename>", "not a body of type &quot;application/xml&quot;",
                "application/xml"},
       }) {
    Env env = Request("/setdata", c.body);
    env["REQUEST_METHOD"] = c.method;
    if (!c.type.empty()) env["CONTENT_TYPE"] = c.type;
    // Origin and Host are set only when given, so rows without them test the other refusals with
    // no origin check.
    if (!c.origin.empty()) env["HTTP_ORIGIN"] = c.origin;
    if (!c.host.empty()) env["HTTP_HOST"] = c.host;
    std::string output = Answer(env, c.body);
    EXPECT_EQ(output.rfind("Status: 500 Internal Server Error\r\n", 0), 0u) << c.message;
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
    EXPECT_EQ(config.Read("Firma.cfg"), kept) << c.message;
  }
  // The same scheme and host, in any case and with the scheme's default
  // port, may; the server says which scheme the request came by.
  struct Same { std::string origin, host, variable, value; };
  // Without HTTPS or REQUEST_SCHEME the request counts as plain http, so an Origin with no port
  // matches Host port 80. HTTPS "on" or REQUEST_SCHEME "https" makes 443 the default port instead,
  // and an explicit port must match exactly.
  for (const Same& c : {Same{"http://Quelvo.example", "quelvo.example:80", "", ""},
                        Same{"https://quelvo.example:8443", "quelvo.example:8443", "HTTPS", "on"},
                        Same{"https://quelvo.example", "quelvo.example:443", "REQUEST_SCHEME", "https"}}) {
    Env env = Request("/setdata", "filename=/new.p12");
    env["HTTP_ORIGIN"] = c.origin;
    env["HTTP_HOST"] = c.host;
    if (!c.variable.empty()) env[c.variable] = c.value;
    EXPECT_EQ(Answer(env, "filename=/new.p12"), HeaderBlock("200 OK", 0)) << c.origin;
    EXPECT_EQ(config.Read("Firma.cfg"), "FILENAME=/new.p12\r\nPASSWORD=\r\n");
  }
}

// Names stored in Firma.cfg go into text/html answers: they are escaped
// there, and a NUL in a hand-written one names no file at all.
TEST_F(CgiProgram, StoredNamesAreShownNotRun) {
  config.Write("Firma.cfg", "FILENAME=/k/<script>&\"it's\".p12\r\nPASSWORD=\r\n");
  // The stored name is escaped for <, >, & and the double quote, while the apostrophe stays as it
  // is.
  EXPECT_EQ(Answer(Request("/GetData")), Page200("/k/&lt;script&gt;&amp;&quot;it's&quot;.p12 - "));
  EXPECT_EQ(Answer(Request("/Firmar")), Page200("No existe archivo \"/k/&lt;script&gt;&amp;&quot;it's&quot;.p12\""));
  using namespace std::string_literals;
  // The s suffix keeps the embedded NUL inside the literal; without it the string would end at
  // "/etc/passwd".
  config.Write("Firma.cfg", "FILENAME=/etc/passwd\0.p12\r\nPASSWORD=\r\n"s);
  // The whole name, NUL included, is echoed in the answer and reported as missing, so the part
  // before the NUL is not opened on its own.
  EXPECT_EQ(Answer(Request("/Firmar")), Page200("No existe archivo \"/etc/passwd\0.p12\""s));
}

TEST_F(CgiProgram, FormFieldCapIsASetting) {
  std::string body = "filename=/a.p12&password=pw&x";
  Env env = Request("/setdata", body);
  // The bare "x" counts as a field, so the body holds three fields. A cap of 2 refuses it and
  // writes no file, while a cap of 3 accepts it.
  env["QUELVO_MAX_FORM_FIELDS"] = "2";
  EXPECT_NE(Answer(env, body).find("Request body holds more than 2 form fields"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(config.Path() + "Firma.cfg"));
  env["QUELVO_MAX_FORM_FIELDS"] = "3";
  EXPECT_EQ(Answer(env, body), HeaderBlock("200 OK", 0));
  EXPECT_EQ(config.Read("Firma.cfg"), "FILENAME=/a.p12\r\nPASSWORD=pw\r\n");
}

// A posted document is never read as a form, so a "%" in it is a percent
// sign; a body that is neither form nor document is refused by name.
TEST_F(CgiProgram, FirmarReadsOnlyFormsAsForms) {
  ConfigureSigner();
  // The lone "%" signs and "%zz" would fail as URL escapes. Under an XML content type they are
  // copied unchanged, ahead of the Signature element.
  std::string doc = "<r>50% descuento, %zz &amp; 100%</r>";
  Env env = Request("/Firmar", doc);
  env["CONTENT_TYPE"] = "application/xml";
  std::string output = Answer(env, doc);
  ASSERT_EQ(output.rfind("Status: 200 OK\r\n", 0), 0u) << output;
  EXPECT_NE(output.find("\r\n\r\n<r>50% descuento, %zz &amp; 100%<Signature"), std::string::npos) << output;

  // Firmar refuses text/plain by naming the type, unlike the "reads a form" message setdata gives.
  env["CONTENT_TYPE"] = "text/plain";
  output = Answer(env, doc);
  EXPECT_EQ(output.rfind("Status: 500 Internal Server Error\r\n", 0), 0u) << output;
  EXPECT_NE(output.find("not a body of type &quot;text/plain&quot;"), std::string::npos) << output;
}

TEST_F(CgiProgram, BodyLimitRefusesBeforeReading) {
  std::string body = "filename=/too-long";
  Env env = Request("/setdata", body);
  env["QUELVO_MAX_BODY"] = "10";
  std::string output = Answer(env, body);
  // The limit is checked against CONTENT_LENGTH before any reading, and its message becomes the
  // status line itself. "1k" is read as a size of at least 18 bytes and accepted, while "lots" is
  // refused as no size.
  EXPECT_EQ(output.rfind("Status: 500 Request body of 18 bytes exceeds the limit of 10 bytes (QUELVO_MAX_BODY)\r\n", 0), 0u)
      << output;
  EXPECT_FALSE(std::filesystem::exists(config.Path() + "Firma.cfg"));
  env["QUELVO_MAX_BODY"] = "1k";
  EXPECT_EQ(Answer(env, body), HeaderBlock("200 OK", 0));
  env["QUELVO_MAX_BODY"] = "lots";
  EXPECT_NE(Answer(env, body).find("QUELVO_MAX_BODY is not a size: &quot;lots&quot;"), std::string::npos);
}

TEST_F(CgiProgram, ServerVariablesWinOverClientHeaders) {
  std::string body = "filename=abcdef";
  Env env = Request("/setdata", body);
  // CONTENT_LENGTH 12 keeps "filename=abc", where 10 would keep only "filename=a". Likewise the
  // server's form content type wins over the client's multipart one.
  env["CONTENT_LENGTH"] = "12";
  env["HTTP_CONTENT_LENGTH"] = "10";
  env["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
  env["HTTP_CONTENT_TYPE"] = "multipart/form-data; boundary=x";
  Answer(env, body);
  EXPECT_EQ(config.Read("Firma.cfg"), "FILENAME=abc\r\nPASSWORD=\r\n");
}

TEST_F(CgiProgram, DirectXmlAnswersInUtf8WithoutChangingOtherRoutes) {
  ConfigureSigner();
  std::string doc = "<doc>A\xC3\xB1o \xE2\x82\xAC \xD0\x96</doc>";
  Env env = Request("/Firmar", doc);
  // The media type matches in any case and with a space before ";". The answer declares UTF-8 and
  // gives a Content-Length equal to the body's byte count.
  env["CONTENT_TYPE"] = "Application/Xml ; charset=UTF-8";
  std::string output = Answer(env, doc);
  std::string head = "Status: 200 OK\r\nContent-Type: application/xml; charset=utf-8\r\n"
                     "Content-Security-Policy: sandbox\r\nX-Content-Type-Options: nosniff\r\nContent-Length: ";
  ASSERT_EQ(output.rfind(head, 0), 0u) << output;
  std::string body = output.substr(output.find("\r\n\r\n") + 4);
  // Takes the Content-Length value, which runs from the end of head to the next line end.
  EXPECT_EQ(output.substr(head.size(), output.find("\r\n", head.size()) - head.size()), std::to_string(body.size()));
  // The UTF-8 bytes come back unchanged, so this route makes no code-page conversion.
  EXPECT_EQ(body.rfind("<doc>A\xC3\xB1o \xE2\x82\xAC \xD0\x96<Signature xmlns=", 0), 0u) << body;

  // Types that only resemble XML types, including the +xml suffix of image/svg+xml, are not taken
  // as XML here.
  for (std::string type : {"application/xmlx", "text/xml-ish", "application/+xml", "image/svg+xml"}) {
    env["CONTENT_TYPE"] = type;  // not an XML media type: the body is base64 text as before
    EXPECT_EQ(Answer(env, doc).rfind("Status: 500 Internal Server Error\r\nContent-Type: text/html\r\n", 0), 0u) << type;
  }
}

// The direct route signs the client's text as it came or answers 400 with
// where it went wrong; it never reads the bytes another way.
TEST_F(CgiProgram, DirectXmlRefusesWhatItCannotCarry) {
  using namespace std::string_literals;
  ConfigureSigner();
  struct Case { std::string type, body, message; };
  for (const Case& c : {
           // Offsets count bytes from 0: the 0xE9 of "<r>Jos" stands at offset 6. In the next row
           // the 21-byte declaration plus "<r>" puts 0xC3 at offset 24.
           Case{"application/xml", "<r>Jos\xE9</r>", "The document is not UTF-8: the byte 0xE9 at byte offset 6"},
           Case{"text/xml; charset=utf-8", "<?xml version=\"1.0\"?><r>\xC3(</r>", "the byte 0xC3 at byte offset 24"},
           Case{"application/xml", "\xFF\xFE<\0r\0>\0\x00\xDC<\0/\0r\0>\0"s,
                "The document holds a lone UTF-16 surrogate (U+DC00) at byte offset 8"},
           Case{"application/xml; charset=utf-8; charset=windows-1252", "<r/>",
                "The content type names more than one charset."},
           Case{"application/xml; charset=%zz", "<r/>", "Invalid URL encoded character (%zz) at position 1"},
       }) {
    Env env = Request("/Firmar", c.body);
    env["CONTENT_TYPE"] = c.type;
    std::string output = Answer(env, c.body);
    // These refusals are 400 plain-text UTF-8 answers, not the 500 HTML page.
    EXPECT_EQ(output.rfind("Status: 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\n", 0), 0u)
        << c.type << ": " << output;
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
  }
}

TEST_F(CgiProgram, BinaryGarbageNeverCrashes) {
  std::string garbage;
  // The same 4096 bytes are built on every run, so a failure reproduces.
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 7919 + i / 13) & 0xFF));
  for (std::string type : {"", "multipart/form-data; boundary=\x01", "text/plain; charset=utf-8"}) {
    Env env = Request("/setdata", garbage);
    env["CONTENT_TYPE"] = type;
    std::string output = Answer(env, garbage);
    // Only a leading status line is required, under an empty type, a multipart type with a
    // control-character boundary, and text/plain.
    EXPECT_EQ(output.rfind("Status: ", 0), 0u);
  }
}

}  // namespace
}  // namespace quelvo::testing
