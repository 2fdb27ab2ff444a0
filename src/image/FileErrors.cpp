#include "FileErrors.h"

namespace palcut::image {

EFOpenError::EFOpenError(const std::string& fileName) : Exception("Cannot open file " + fileName) {}

EFCreateError::EFCreateError(const std::string& fileName) : Exception("Cannot create file " + fileName) {}

EReadError::EReadError() : Exception("Stream read error") {}

EWriteError::EWriteError() : Exception("Stream write error") {}

EInvalidGraphic::EInvalidGraphic() : Exception("Bitmap image is not valid") {}

EOSError::EOSError(int code, const std::string& systemText)
    : Exception("System Error.  Code: " + std::to_string(code) + ".\r\n" + systemText), code_(code) {}

}  // namespace palcut::image
