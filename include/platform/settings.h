// The administrator's settings: environment variables read once into a
// value and passed down to what uses them, as options are. A persistent
// process takes the QUELVO_* parameters of each request over its own values
// for that request; nothing writes the process environment, and nothing
// but Settings reads it.
#pragma once

#include <cstdint>
#include <string>

namespace quelvo {

// Every setting: the member and the variable it is read from. Adding a
// setting is one line here (and its row in the README's settings table);
// an empty or unset variable leaves the member empty, which its user takes
// for the default. The last lines are set by the system rather than the
// administrator: HOME (where the certificate store lies by default) and
// systemd's socket-activation pair.
#define QUELVO_SETTINGS(X)                          \
  X(ansi_codepage, "QUELVO_ANSI_CODEPAGE")          \
  X(config_dir, "QUELVO_CONFIG_DIR")                \
  X(cert_store, "QUELVO_CERT_STORE")                \
  X(max_body, "QUELVO_MAX_BODY")                    \
  X(max_pfx, "QUELVO_MAX_PFX")                      \
  X(max_config_value, "QUELVO_MAX_CONFIG_VALUE")    \
  X(max_form_fields, "QUELVO_MAX_FORM_FIELDS")      \
  X(dgi_cert, "QUELVO_DGI_CERT")                    \
  X(min_rsa_bits, "QUELVO_MIN_RSA_BITS")            \
  X(log, "QUELVO_LOG")                              \
  X(key, "QUELVO_KEY")                              \
  X(trusted_pem, "QUELVO_TRUSTED_PEM")              \
  X(home, "HOME")                                   \
  X(listen_pid, "LISTEN_PID")                       \
  X(listen_fds, "LISTEN_FDS")

struct Settings {
#define QUELVO_SETTING_MEMBER(member, variable) std::string member;
  QUELVO_SETTINGS(QUELVO_SETTING_MEMBER)
#undef QUELVO_SETTING_MEMBER

  // The settings in `environment`, a null-terminated list of "NAME=value"
  // (a process's environ, or a request's parameters).
  static Settings FromVariables(const char* const* environment);
  // The process's own settings, read from its environment on first use.
  static const Settings& Process();

  // These settings with every QUELVO_* setting that `variables` (a
  // null-terminated list of "NAME=value") gives, in place of this one's;
  // a name given twice takes its last value.
  Settings WithRequest(const char* const* variables) const;

  // The variable a member is read from ("QUELVO_MAX_BODY" for &Settings::max_body).
  static const char* NameOf(std::string Settings::*member);
  // The member as a size: a decimal number, optionally followed by K, M or G
  // (binary multiples, any case); `fallback` when it is empty; raises
  // Exception naming the variable when it holds anything else.
  std::uint64_t Size(std::string Settings::*member, std::uint64_t fallback) const;
};

}  // namespace quelvo
