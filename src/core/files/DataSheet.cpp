#include "core/files/DataSheet.h"

#include "base/Version.h"

#include <filesystem>

namespace palcut::core {

DataSheet dataSheetOf(const std::string& pictureFile, int width, int height)
{
    return {.image = std::filesystem::path(pictureFile).filename().string(),
            .width = width,
            .height = height,
            .version = base::Version};
}

std::string imageNameFor(const std::string& dataFile, const std::string& pictureFile)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path picture = fs::absolute(pictureFile, error).lexically_normal();
    const fs::path folder = fs::absolute(dataFile, error).lexically_normal().parent_path();
    const fs::path relative = picture.lexically_relative(folder);
    if (error || relative.empty())
        return fs::path(pictureFile).filename().string();
    return relative.generic_string();
}

std::string sheetBaseName(const std::string& pictureFile)
{
    return std::filesystem::path(pictureFile).stem().string();
}

std::string defaultDataFileName(const std::string& pictureFile)
{
    return sheetBaseName(pictureFile) + ".json";
}

std::string defaultDataFile(const std::string& folder, const std::string& pictureFile)
{
    return (std::filesystem::path(folder) / defaultDataFileName(pictureFile)).string();
}

}  // namespace palcut::core
