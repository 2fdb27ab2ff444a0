#include "doc/History.h"

namespace palcut::doc {

void History::add(const Edits& before, const Edits& after, int run)
{
    const bool continues = run != 0 && run == run_ && !undo_.empty();
    run_ = run;
    if (before == after)
        return;
    redo_.clear();
    if (continues)
        undo_.back().after = after;
    else
        undo_.push_back({before, after});
}

std::optional<Edits> History::undo()
{
    run_ = 0;
    if (undo_.empty())
        return std::nullopt;
    redo_.push_back(undo_.back());
    undo_.pop_back();
    return redo_.back().before;
}

std::optional<Edits> History::redo()
{
    run_ = 0;
    if (redo_.empty())
        return std::nullopt;
    undo_.push_back(redo_.back());
    redo_.pop_back();
    return undo_.back().after;
}

void History::clear()
{
    undo_.clear();
    redo_.clear();
    run_ = 0;
}

}  // namespace palcut::doc
