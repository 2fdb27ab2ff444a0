#include "OutputFiles.h"

#include "Failure.h"

#include <filesystem>
#include <system_error>

namespace palcut::cli {

void refuseExisting(const std::vector<std::string>& paths, bool force)
{
    if (force)
        return;
    std::size_t existing = 0;
    const std::string* firstExisting = nullptr;
    for (const std::string& path : paths) {
        std::error_code error;
        // A dangling link counts too: writing would replace it.
        if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
            if (firstExisting == nullptr)
                firstExisting = &path;
            ++existing;
        }
    }
    if (existing == 0)
        return;
    if (existing == 1)
        throw Failure(*firstExisting + " already exists; use --force to replace it");
    throw Failure(*firstExisting + " and " + std::to_string(existing - 1) +
                  " more files already exist; use --force to replace them");
}

}  // namespace palcut::cli
