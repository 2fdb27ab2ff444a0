#include "core/sprites/Trim.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace palcut::core {

Rect trim(const image::Bitmap& picture, const Background& background, Rect rect)
{
    const int left = std::max(rect.left, 0);
    const int top = std::max(rect.top, 0);
    const int right = int(std::min<long long>(static_cast<long long>(rect.left) + rect.width, picture.width()));
    const int bottom = int(std::min<long long>(static_cast<long long>(rect.top) + rect.height, picture.height()));
    if (right <= left || bottom <= top)
        return {rect.left, rect.top, 0, 0};
    int minX = right;
    int maxX = left;
    int minY = -1;
    int maxY = -1;
    for (int y = top; y < bottom; ++y) {
        bool any = false;
        int x = left;
        background.forEachWord(picture.scanLine(y) + left, right - left, [&](std::uint64_t bits) {
            if (bits != 0) {
                minX = std::min(minX, x + std::countr_zero(bits));
                maxX = std::max(maxX, x + 63 - std::countl_zero(bits));
                any = true;
            }
            x += 64;
        });
        if (any) {
            if (minY < 0)
                minY = y;
            maxY = y;
        }
    }
    if (minY < 0)
        return {rect.left, rect.top, 0, 0};
    return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

bool holdsSprite(const image::Bitmap& picture, const Background& background, Rect rect)
{
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        bool found = false;
        background.forEachWord(picture.scanLine(y) + rect.left, rect.width,
                               [&](std::uint64_t bits) { found = found || bits != 0; });
        if (found)
            return true;
    }
    return false;
}

}  // namespace palcut::core
