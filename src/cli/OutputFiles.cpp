#include "OutputFiles.h"

namespace palcut::cli {

Failure existingOutputs(const std::string& first, std::size_t count)
{
    if (count == 1)
        return Failure(first + " already exists; use --force to replace it");
    const std::size_t others = count - 1;
    return Failure(first + " and " + std::to_string(others) + (others == 1 ? " other file" : " other files") +
                   " already exist; use --force to replace them");
}

}  // namespace palcut::cli
