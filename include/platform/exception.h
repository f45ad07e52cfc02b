// The root of the program's exception classes: a message and a class name,
// as the error pages show them.
#pragma once

#include <exception>
#include <string>

namespace quelvo {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}

  // The message, UTF-8.
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  // The class name shown on the start-up error page ("Exception: %s").
  virtual const char* ClassName() const noexcept { return "Exception"; }

 private:
  std::string message_;
};

// Declares an exception class `Name` deriving from `Base` that reports its own name.
#define QUELVO_EXCEPTION(Name, Base)                                   \
  class Name : public Base {                                           \
   public:                                                             \
    using Base::Base;                                                  \
    const char* ClassName() const noexcept override { return #Name; }  \
  }

// Run-time library classes the program's messages come from.
QUELVO_EXCEPTION(EStreamError, Exception);
QUELVO_EXCEPTION(EFOpenError, EStreamError);
QUELVO_EXCEPTION(EFCreateError, EStreamError);
QUELVO_EXCEPTION(EReadError, EStreamError);
QUELVO_EXCEPTION(EWriteError, EStreamError);
QUELVO_EXCEPTION(EEncodingError, Exception);
QUELVO_EXCEPTION(EConvertError, Exception);

}  // namespace quelvo
