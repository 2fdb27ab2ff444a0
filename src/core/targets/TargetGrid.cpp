#include "core/targets/TargetGrid.h"

namespace palcut::core {

std::vector<const Target*> gridTargets()
{
    std::vector<const Target*> found;
    for (const Target& target : targets())
        if (!target.anyTileSize)
            found.push_back(&target);
    return found;
}

TileSettings onTargetGrid(TileSettings settings)
{
    if (settings.target.empty())
        return settings;
    const Target* target = findTarget(settings.target);
    if (target == nullptr || target->anyTileSize) {
        settings.target.clear();
        return settings;
    }
    settings.layout = {target->tileWidth, target->tileHeight, {0, 0}, {0, 0}};
    return settings;
}

}  // namespace palcut::core
