#pragma once

#include <string>

namespace palcut::cli {

// "LABEL: done/total" on one line of stderr, kept up to date while work goes
// on; shown only when stderr is a terminal, so logs and pipes stay clean.
class Progress {
public:
    Progress(std::string label, long long total);
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    ~Progress();

    void advance();

private:
    int percentDone() const;
    void show();

    std::string label_;
    long long total_;
    long long done_ = 0;
    int shownPercent_ = -1;
    bool enabled_;
};

}  // namespace palcut::cli
