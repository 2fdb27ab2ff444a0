#include "core/files/RunInputs.h"

#include <filesystem>
#include <system_error>

namespace palcut::core {

RunInputs::RunInputs(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        std::error_code error;
        const std::filesystem::path real = std::filesystem::canonical(path, error);
        if (error || !std::filesystem::is_regular_file(real, error))
            continue;
        std::optional<fs::Folder> folder = fs::Folder::openExisting(real.parent_path().string());
        if (folder)
            inputs_.push_back({path, std::move(*folder), real.filename().string()});
    }
}

const RunInputs::Input* RunInputs::find(const std::string& path) const
{
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    if (error)
        return nullptr;
    const std::optional<fs::Folder> folder = fs::Folder::openExisting(real.parent_path().string());
    if (!folder)
        return nullptr;
    for (const Input& input : inputs_)
        if (input.name == real.filename().string() && input.folder.sameAs(*folder))
            return &input;
    return nullptr;
}

void RunInputs::refuse(const fs::Folder& folder, const std::string& name, const std::string& shown) const
{
    for (const Input& input : inputs_)
        if (input.name == name && input.folder.sameAs(folder))
            throw refusal(shown, input.path);
}

base::EFCreateError RunInputs::refusal(const std::string& shown, const std::string& input)
{
    return base::EFCreateError(shown, "it is " + input + ", which this run reads");
}

}  // namespace palcut::core
