#pragma once

#include "Failure.h"

#include <cstddef>
#include <string>

namespace palcut::cli {

// The refusal to replace `count` existing outputs, `first` the first of them.
Failure existingOutputs(const std::string& first, std::size_t count);

}  // namespace palcut::cli
