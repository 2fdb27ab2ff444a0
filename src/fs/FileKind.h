#pragma once

#include <string>
#include <sys/types.h>

namespace palcut::fs {

// What a file mode says a path is, for messages: "a folder", "a FIFO",
// "a character device" ...
std::string describeKind(mode_t mode);

}  // namespace palcut::fs
