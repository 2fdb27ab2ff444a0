#pragma once

#include "Failure.h"

#include <cstddef>
#include <string>

namespace palcut::cli {

// True when writing `path` would replace something; a dangling link counts.
bool outputExists(const std::string& path);

// The refusal to replace `count` existing outputs, `first` the first of them.
Failure existingOutputs(const std::string& first, std::size_t count);

}  // namespace palcut::cli
