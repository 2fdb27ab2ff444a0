#pragma once

#include <string>
#include <vector>

namespace palcut::cli {

// Throws Failure naming the first of `paths` that exists, unless `force`
// allows replacing them.
void refuseExisting(const std::vector<std::string>& paths, bool force);

}  // namespace palcut::cli
