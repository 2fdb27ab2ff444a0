#pragma once

#include "base/FileErrors.h"
#include "fs/Folder.h"

#include <string>
#include <vector>

namespace palcut::core {

// The files a run reads, so that none of its outputs takes the place of
// one: a run replacing the sheet it cuts would lose the sheet. Each is kept
// as the folder that holds it, its links followed, and its name there, and
// an output is compared with it by that folder's device and inode and the
// name, however either path is spelt.
class RunInputs {
public:
    struct Input {
        std::string path;  // as the run was given it
        fs::Folder folder;
        std::string name;
    };

    RunInputs() = default;
    // A path that leads to no file is left out: there is nothing to lose.
    explicit RunInputs(const std::vector<std::string>& paths);

    const std::vector<Input>& inputs() const { return inputs_; }

    // The input that the file at `path` (its links followed) is; none
    // when it is none of them.
    const Input* find(const std::string& path) const;

    // Throws refusal() when the output `name` in `folder`, `shown` in
    // messages, is one of them.
    void refuse(const fs::Folder& folder, const std::string& name, const std::string& shown) const;

    // "Cannot create file OUT: it is IN, which this run reads".
    static base::EFCreateError refusal(const std::string& shown, const std::string& input);

private:
    std::vector<Input> inputs_;
};

}  // namespace palcut::core
