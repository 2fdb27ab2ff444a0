#include "Progress.h"

#include <cstdio>
#include <utility>
#include <unistd.h>

namespace palcut::cli {

Progress::Progress(std::string label, long long total)
    : label_(std::move(label)), total_(total), enabled_(isatty(STDERR_FILENO) == 1)
{
    if (enabled_)
        show();
}

Progress::~Progress()
{
    // Ends the progress line, whether the work finished or failed.
    if (enabled_)
        std::fputs("\n", stderr);
}

void Progress::advance()
{
    ++done_;
    if (!enabled_)
        return;
    // Redrawn once per percent: a terminal write per tile would cost more than the tile.
    if (percentDone() != shownPercent_)
        show();
}

int Progress::percentDone() const
{
    return total_ > 0 ? int(done_ * 100 / total_) : 100;
}

void Progress::show()
{
    shownPercent_ = percentDone();
    std::fprintf(stderr, "\r%s: %lld/%lld (%d%%)", label_.c_str(), done_, total_, shownPercent_);
    std::fflush(stderr);
}

}  // namespace palcut::cli
