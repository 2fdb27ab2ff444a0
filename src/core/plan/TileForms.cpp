#include "core/plan/TileForms.h"

#include <cstring>

namespace palcut::core {

namespace {

constexpr std::uint64_t SeedA = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t SeedB = 0xC2B2AE3D27D4EB4FULL;

std::uint64_t wordAt(const std::uint8_t* bytes)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Two words folded into one by a full multiplication, as fast hashes of
// short keys do: the pairs do not wait for each other.
std::uint64_t folded(std::uint64_t a, std::uint64_t b)
{
    __extension__ using Wide = unsigned __int128;
    const Wide product = Wide{a} * b;
    return std::uint64_t(product) ^ std::uint64_t(product >> 64);
}

std::uint64_t avalanche(std::uint64_t hash)
{
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    return hash;
}

}  // namespace

TileForms::TileForms(std::size_t tileBytes) : size_(tileBytes), slots_(256) {}

std::uint64_t TileForms::hashOf(const std::uint8_t* bytes) const
{
    std::uint64_t hash = size_;
    std::size_t at = 0;
    // Seeds that change with the place, so that pairs swapped hash apart.
    for (; at + 16 <= size_; at += 16)
        hash += folded(wordAt(bytes + at) ^ (SeedA + at), wordAt(bytes + at + 8) ^ (SeedB - at));
    for (; at < size_; ++at)
        hash = (hash ^ bytes[at]) * SeedA;
    return avalanche(hash);
}

TileForms::Found TileForms::find(const std::uint8_t* bytes)
{
    const std::uint64_t hash = hashOf(bytes);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = std::size_t(hash) & mask;; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (slot.formPlusOne == 0) {
            const auto form = std::uint32_t(count_);
            stored_.insert(stored_.end(), bytes, bytes + size_);
            slot = {hash, form + 1};
            if (2 * ++count_ > slots_.size())
                grow();
            return {form, true};
        }
        if (slot.hash == hash && same(bytesOf(slot.formPlusOne - 1), bytes))
            return {slot.formPlusOne - 1, false};
    }
}

bool TileForms::same(const std::uint8_t* a, const std::uint8_t* b) const
{
    // An 8 x 8 tile, the most common, in words without a call.
    if (size_ == 64) {
        std::uint64_t differ = 0;
        for (std::size_t at = 0; at < 64; at += 8)
            differ |= wordAt(a + at) ^ wordAt(b + at);
        return differ == 0;
    }
    return std::memcmp(a, b, size_) == 0;
}

void TileForms::grow()
{
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.formPlusOne == 0)
            continue;
        std::size_t at = std::size_t(slot.hash) & mask;
        while (slots_[at].formPlusOne != 0)
            at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

}  // namespace palcut::core
