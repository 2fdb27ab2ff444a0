#include "OutputFiles.h"

#include <filesystem>
#include <system_error>

namespace palcut::cli {

bool outputExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

Failure existingOutputs(const std::string& first, std::size_t count)
{
    if (count == 1)
        return Failure(first + " already exists; use --force to replace it");
    const std::size_t others = count - 1;
    return Failure(first + " and " + std::to_string(others) + (others == 1 ? " other file" : " other files") +
                   " already exist; use --force to replace them");
}

}  // namespace palcut::cli
