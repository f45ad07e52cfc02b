// quelvo-tool key: the company keys of the service's configuration
// directory (QUELVO_CONFIG_DIR), keys/NAME.cfg beside Firma.cfg.
//   key add NAME --pfx FILE (--password PASS | --password-file FILE|-)
//   key list
//   key remove NAME
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "platform/config_dir.h"
#include "platform/date_time.h"
#include "platform/settings.h"
#include "platform/unicode.h"
#include "tools/command.h"
#include "tools/tool_input.h"
#include "x509cert/key_files.h"
#include "x509cert/key_status.h"
#include "x509cert/signing_key_file.h"

namespace quelvo::tool {
namespace {

// The key name after the verb.
std::string KeyNameOf(const Arguments& args) {
  if (args.Operands().size() != 2) args.Fail("key " + args.Operands().front() + " takes one NAME");
  const std::string& name = args.Operands()[1];
  if (!IsKeyName(name))
    throw std::runtime_error("The key name \"" + name + "\" is not valid: 1 to 64 letters, digits, \"_\" or \"-\"");
  return name;
}

// The key is loaded before it is stored, so that a wrong password or a file
// without private key never becomes a key the service would fail with.
int Add(const Arguments& args) {
  std::string name = KeyNameOf(args);
  const SigningKey key = SigningKeyOf(args);
  TX509Certificate certificate;
  if (!LoadSigningCertificate(key, certificate)) return kExitFalse;
  if (!certificate.HasPrivateKey()) throw std::runtime_error("Certificado no tiene clave privada");
  // The service may run elsewhere than here: the file is named absolutely.
  std::string pfx = std::filesystem::absolute(key.pfx).string();
  WriteKeyFile(ConfigDir(Settings::Process()), name, Utf8ToUtf16(pfx), Utf8ToUtf16(key.password));
  std::printf("Key: %s\nRut: %s\n", name.c_str(), Utf16ToUtf8(certificate.Rut()).c_str());
  return kExitSuccess;
}

// One line per key: name, subject, RUT and end of validity, tab-separated,
// and the problem when it cannot sign now.
int List(const Arguments& args) {
  if (args.Operands().size() != 1) args.Fail("key list takes no NAME");
  std::string config_dir = ConfigDir(Settings::Process());
  CivilTime now = NowUtc();
  bool all_usable = true;
  for (const std::string& name : KeyNames(config_dir)) {
    TStringList config;
    config.LoadFromFile(KeyFilePath(config_dir, name));
    TLoadedKey key = LoadKeyFromConfig(config, Settings::Process(), nullptr);
    key.name = name;
    TKeyStatus status = KeyStatusOf(key, now);
    all_usable = all_usable && status.usable;
    std::string line = name;
    if (status.loads) line += "\t" + status.subject + "\t" + status.rut + "\t" + status.not_after;
    if (!status.usable) line += "\t" + status.problem;
    std::puts(line.c_str());
  }
  return all_usable ? kExitSuccess : kExitFalse;
}

int Remove(const Arguments& args) {
  std::string name = KeyNameOf(args);
  if (!RemoveKeyFile(ConfigDir(Settings::Process()), name)) throw std::runtime_error("There is no key \"" + name + "\"");
  return kExitSuccess;
}

int Run(const Arguments& args) {
  std::string verb = args.Operands().empty() ? "" : args.Operands().front();
  bool key_options = args.Has("--pfx") || args.Has("--password") || args.Has("--password-file");
  if (verb != "add" && key_options) args.Fail("only key add takes the key options");
  if (verb == "add") return Add(args);
  if (verb == "list") return List(args);
  if (verb == "remove") return Remove(args);
  args.Fail("key add, key list or key remove");
}

const Registrar registrar({"key",
                           "add NAME --pfx FILE (--password PASS | --password-file FILE|-) | list | remove NAME",
                           "Manages the company keys of QUELVO_CONFIG_DIR (keys/NAME.cfg, mode 0600): add stores a "
                           "key after loading it, list shows name, subject, RUT and notAfter (exit 1 when one "
                           "cannot sign), remove deletes one. Never prints a password.",
                           kSigningKeyOptions, Run});

}  // namespace
}  // namespace quelvo::tool
