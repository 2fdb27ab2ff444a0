#pragma once

#include <string>
#include <vector>

namespace palcut::cli {

// Which of `paths` exist already and would be replaced. Throws Failure naming
// the first of them, unless `force` allows replacing them.
std::vector<bool> checkOutputs(const std::vector<std::string>& paths, bool force);

}  // namespace palcut::cli
