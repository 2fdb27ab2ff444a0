#pragma once

#include <stdexcept>
#include <string>

namespace palcut::image {

// Every failure at the file boundary is one of these; what() is the message the
// user sees.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Cannot open file %s"
class EFOpenError : public Exception {
public:
    explicit EFOpenError(const std::string& fileName);
};

// "Cannot create file %s"
class EFCreateError : public Exception {
public:
    explicit EFCreateError(const std::string& fileName);
};

// "Stream read error"
class EReadError : public Exception {
public:
    EReadError();
};

// "Stream write error"
class EWriteError : public Exception {
public:
    EWriteError();
};

// "Bitmap image is not valid"
class EInvalidGraphic : public Exception {
public:
    EInvalidGraphic();
};

// "System Error.  Code: %d.\r\n%s"
class EOSError : public Exception {
public:
    EOSError(int code, const std::string& systemText);
    int code() const { return code_; }

private:
    int code_;
};

}  // namespace palcut::image
