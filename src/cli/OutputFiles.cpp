#include "OutputFiles.h"

#include "Failure.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace palcut::cli {

std::vector<bool> checkOutputs(const std::vector<std::string>& paths, bool force)
{
    std::vector<bool> exists;
    exists.reserve(paths.size());
    for (const std::string& path : paths) {
        std::error_code error;
        // A dangling link counts too: writing would replace it.
        exists.push_back(std::filesystem::exists(std::filesystem::symlink_status(path, error)));
    }
    const auto count = std::size_t(std::count(exists.begin(), exists.end(), true));
    if (force || count == 0)
        return exists;
    const std::string& first = paths[std::size_t(std::find(exists.begin(), exists.end(), true) - exists.begin())];
    if (count == 1)
        throw Failure(first + " already exists; use --force to replace it");
    throw Failure(first + " and " + std::to_string(count - 1) +
                  " more files already exist; use --force to replace them");
}

}  // namespace palcut::cli
