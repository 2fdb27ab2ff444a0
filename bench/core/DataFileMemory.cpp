// The memory reading the benchmark's data files takes, against the file's
// size and against simdjson's own parse of it into its document: each read
// runs in a process of its own, the peak of resident memory is set back to
// what is resident then, and the peak after reading is read: the difference
// is the most the reading held at once, the text included. Prints one line
// a file and reader; the reading is measured alone and with a sprite set's
// extras, as cut --regions reads them.

#include "DataFiles.h"

#include "core/files/DataFileExtras.h"

#include <simdjson.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace palcut;

// A field of /proc/self/status in KiB, such as "VmRSS:".
long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    return -1;
}

// Runs `read` in a process of its own; its peak of memory beyond what was
// resident before, in KiB, or -1.
long peakOf(const std::function<std::size_t()>& read, std::size_t& regions)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return -1;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::malloc_trim(0);
        const long resident = statusKiB("VmRSS:");
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = statusKiB("VmHWM:");
        long result[2] = {-1, 0};
        if (before <= resident + 1024) {
            result[1] = long(read());
            result[0] = statusKiB("VmHWM:") - before;
        }
        const ssize_t written = ::write(pipe[1], result, sizeof result);
        ::_exit(written == sizeof result ? 0 : 1);
    }
    ::close(pipe[1]);
    long result[2] = {-1, 0};
    const bool got = ::read(pipe[0], result, sizeof result) == sizeof result;
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    regions = std::size_t(result[1]);
    return got ? result[0] : -1;
}

}  // namespace

int main()
{
    const std::string path = "/tmp/palcut_data_file_memory_" + std::to_string(::getpid()) + ".json";
    int failed = 0;
    for (const int colours : {16, 64, 0}) {
        const bench::SheetKind kind{colours};
        const std::string text = bench::sliceDataFile(kind);
        std::ofstream(path, std::ios::binary) << text;
        const double fileMiB = double(text.size()) / double(1 << 20);
        std::size_t regions = 0;
        const long ours = peakOf(
            [&] {
                return core::readDataFile(core::readDataFileText(path), bench::sliceDataFileLimits()).size();
            },
            regions);
        std::size_t withExtras = 0;
        const long extras = peakOf(
            [&] {
                core::DataFileExtras read;
                return core::readDataFile(core::readDataFileText(path), bench::sliceDataFileLimits(), read).size();
            },
            withExtras);
        std::size_t elements = 0;
        const long theirs = peakOf(
            [&] {
                simdjson::dom::parser parser;
                const simdjson::padded_string loaded = simdjson::padded_string::load(path);
                const simdjson::dom::element root = parser.parse(loaded);
                return std::size_t(root["frames"].get_object().size());
            },
            elements);
        if (ours < 0 || extras < 0 || theirs < 0) {
            std::fprintf(stderr, "the peak of resident memory cannot be set back here\n");
            failed = 1;
            continue;
        }
        std::printf("%-10s file %6.1f MiB  readDataFile %6.1f MiB (%.2f x the file, %zu regions), "
                    "with extras %6.1f MiB (%.2f x, %zu)  simdjson's document %6.1f MiB (%.2f x, %zu frames)\n",
                    kind.name().c_str(), fileMiB, double(ours) / 1024, double(ours) / 1024 / fileMiB, regions,
                    double(extras) / 1024, double(extras) / 1024 / fileMiB, withExtras, double(theirs) / 1024,
                    double(theirs) / 1024 / fileMiB, elements);
    }
    std::remove(path.c_str());
    return failed;
}
