#include "core/regions/RegionList.h"

#include <stdexcept>
#include <utility>

namespace palcut::core {

namespace {

void checkIndex(std::size_t index, std::size_t size)
{
    if (index >= size)
        throw std::out_of_range("there is no region " + std::to_string(index));
}

}  // namespace

RegionList::NameIndex& RegionList::ownIndex()
{
    if (!indexOf_)
        indexOf_ = std::make_shared<NameIndex>();
    else if (indexOf_.use_count() > 1)
        indexOf_ = std::make_shared<NameIndex>(*indexOf_);
    return *indexOf_;
}

bool RegionList::add(NamedRegion region)
{
    if (!ownIndex().try_emplace(region.name, regions_.size()).second)
        return false;
    regions_.push_back(std::move(region));
    return true;
}

void RegionList::remove(std::size_t index)
{
    checkIndex(index, regions_.size());
    NameIndex& indexOf = ownIndex();
    indexOf.erase(regions_[index].name);
    regions_.erase(regions_.begin() + std::ptrdiff_t(index));
    for (std::size_t i = index; i < regions_.size(); ++i)
        indexOf[regions_[i].name] = i;
    if (current_ == index)
        current_.reset();
    else if (current_ && *current_ > index)
        --*current_;
}

bool RegionList::rename(std::size_t index, std::string name)
{
    checkIndex(index, regions_.size());
    if (regions_[index].name == name)
        return true;
    NameIndex& indexOf = ownIndex();
    if (!indexOf.try_emplace(name, index).second)
        return false;
    indexOf.erase(regions_[index].name);
    regions_[index].name = std::move(name);
    return true;
}

void RegionList::setRect(std::size_t index, Rect rect)
{
    checkIndex(index, regions_.size());
    regions_[index].rect = rect;
}

void RegionList::setPivot(std::size_t index, std::optional<Pivot> pivot)
{
    checkIndex(index, regions_.size());
    regions_[index].pivot = pivot;
}

void RegionList::select(std::optional<std::size_t> index)
{
    if (index)
        checkIndex(*index, regions_.size());
    current_ = index;
}

std::optional<std::size_t> RegionList::find(std::string_view name) const
{
    if (!indexOf_)
        return std::nullopt;
    const auto it = indexOf_->find(std::string(name));
    if (it == indexOf_->end())
        return std::nullopt;
    return it->second;
}

std::optional<std::size_t> RegionList::regionAt(Point point) const
{
    for (std::size_t i = regions_.size(); i-- > 0;)
        if (regions_[i].rect.contains(point))
            return i;
    return std::nullopt;
}

std::size_t RegionList::heldBytes() const
{
    // A name's characters are held apart from it only beyond the string's
    // own buffer; the index keys a copy of every name.
    std::size_t names = 0;
    for (const NamedRegion& region : regions_)
        if (region.name.capacity() > std::string().capacity())
            names += region.name.capacity() + 1;
    std::size_t bytes = regions_.capacity() * sizeof(NamedRegion) + names;
    if (indexOf_) {
        // Each entry a node of its key, value, link and hash, each bucket a pointer.
        bytes += indexOf_->size() * (sizeof(NameIndex::value_type) + 2 * sizeof(void*)) + names +
            indexOf_->bucket_count() * sizeof(void*);
    }
    return bytes;
}

}  // namespace palcut::core
