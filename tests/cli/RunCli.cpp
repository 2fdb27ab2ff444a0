#include "RunCli.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace palcut::cli::test {

namespace {

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("runCli: ") + what + " failed");
}

// A channel from the child to us: it writes to `write`, we read from `read`.
struct Channel {
    int read = -1;
    int write = -1;
};

Channel makePipe()
{
    int fds[2];
    check(::pipe2(fds, O_CLOEXEC) == 0, "pipe");
    return {fds[0], fds[1]};
}

// A pseudo-terminal: the child writes to its slave side, we read the master.
Channel makeTerminal()
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    check(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0, "posix_openpt");
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    check(slave >= 0, "open pty");
    return {master, slave};
}

// Reads both descriptors until each reports its end (a pty's master reports EIO
// once the child has closed its side).
void drain(int outFd, std::string& out, int errFd, std::string& err)
{
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            check(errno == EINTR, "poll");
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, std::size_t(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

CliResult runCli(const std::vector<std::string>& args, Stderr stderrKind)
{
    std::vector<std::string> argvStrings{PALCUT_CLI_PATH};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : argvStrings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    const Channel out = makePipe();
    const Channel err = stderrKind == Stderr::Terminal ? makeTerminal() : makePipe();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out.write);
    ::close(err.write);
    check(spawned == 0, "posix_spawn");

    CliResult result;
    drain(out.read, result.out, err.read, result.err);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        check(errno == EINTR, "waitpid");
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace palcut::cli::test
