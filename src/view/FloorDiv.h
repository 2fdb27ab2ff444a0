#pragma once

namespace palcut::view {

// a / b rounded toward negative infinity (b != 0): picture positions left of
// or above an origin fall in negative pixels and tiles, not in the 0th.
constexpr long long floorDiv(long long a, long long b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

}  // namespace palcut::view
