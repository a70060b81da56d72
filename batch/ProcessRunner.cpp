/*
 * Runs one external command with a time limit, a cancel flag and captured output, and finds
 * executables on the PATH. RunProcess creates the pipes, spawns the child in its own process group
 * and closes its own copies of the write ends. Supervise then reads both streams until the child
 * is gone, leaving it a zombie so that its group can still be killed by number. Reap must come
 * last: it collects the status and memory figures and releases the pid. Failures to start are
 * returned in the result, not thrown.
 */
#include "ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace PelorinBatch {

namespace {

using Clock = std::chrono::steady_clock;

/// Closes a descriptor on every path.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : Value(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // Resetting to -1 makes a second call harmless; without it the destructor could close a number
    // that another thread has since been given.
    void Close() {
        if (Value >= 0) {
            close(Value);
            Value = -1;
        }
    }
    int Value = -1;
};

/// A pipe whose ends do not leak into children spawned by other threads.
bool MakePipe(Fd& readEnd, Fd& writeEnd) {
    int fds[2];
    // pipe2 sets the close-on-exec flag together with creating the pipe. With a separate fcntl
    // call, another thread could spawn a child in between.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    // Both ends must be empty on entry, since an earlier descriptor would be overwritten without
    // being closed.
    readEnd.Value = fds[0];
    writeEnd.Value = fds[1];
    return true;
}

class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&Actions);
        posix_spawnattr_init(&Attr);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&Actions);
        posix_spawnattr_destroy(&Attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t Actions;
    posix_spawnattr_t Attr;
};

/// Own process group (so a time-out kills what the child started too), default signals, empty mask.
void SetAttributes(posix_spawnattr_t& attr) {
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    // The values set below take effect only for the flags named here. Group 0 means a new group
    // whose id is the child's own pid, which is why kill(-pid) reaches it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attr, 0);
    // Ignored signals and the signal mask are inherited across exec, so both are reset; otherwise
    // the child would depend on the state of the calling thread.
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
}

/// Reads what is there; returns false at end of file or on an error.
bool ReadSome(int fd, std::string& into, size_t limit, bool& truncated) {
    char buffer[65536];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return true;
    }
    if (n <= 0) {
        return false;
    }
    // Bytes over the limit are still read and then dropped, so the child does not block on a full
    // pipe. With a limit of 100, 90 bytes held and 30 read, 10 are kept and truncated is set.
    size_t keep = into.size() < limit ? std::min(limit - into.size(), static_cast<size_t>(n)) : 0;
    into.append(buffer, keep);
    truncated = truncated || keep < static_cast<size_t>(n);
    return true;
}

/// True once the child has exited; it stays a zombie, so its pid (and group id) cannot be reused yet.
bool HasExited(pid_t pid, bool block) {
    siginfo_t info;
    // With WNOHANG waitid also succeeds when the child is still running, and si_pid then stays 0.
    // The comparison at the end relies on that.
    std::memset(&info, 0, sizeof info);
    int options = WEXITED | WNOWAIT | (block ? 0 : WNOHANG);
    while (waitid(P_PID, pid, &info, options) != 0) {
        // An error other than an interruption counts as exited, so that Supervise does not wait
        // forever for a child it cannot query.
        if (errno != EINTR) {
            return true;
        }
    }
    return info.si_pid == pid;
}

struct Streams {
    Fd Out;
    Fd Err;
};

/// Collects output until the child exits (or its time is up); then kills what is left of its group.
void Supervise(pid_t pid, Streams& streams, const ProcessRequest& request, Clock::time_point start, ProcessResult& result) {
    // A limit of zero or less means no limit; deadline is then computed but never consulted.
    const bool limited = request.TimeLimitSeconds > 0;
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(limited ? request.TimeLimitSeconds : 0));
    bool exited = false;
    // Output may stay open after the child exits (a grandchild that left its group); a grace ends it.
    auto drainUntil = Clock::time_point::max();
    auto markExited = [&]() {
        exited = true;
        // Removes whatever the child left running in its group. This has to happen before Reap,
        // while the zombie still reserves the group number.
        kill(-pid, SIGKILL);
        drainUntil = Clock::now() + std::chrono::seconds(1);
    };
    while (true) {
        const auto now = Clock::now();
        const bool cancelled = request.Cancel != nullptr && request.Cancel->load();
        if (!exited && ((limited && now >= deadline) || cancelled)) {
            // If cancelling and the deadline coincide, the run is recorded as cancelled. The
            // blocking wait that follows makes sure the child has ended before it is marked so.
            kill(-pid, SIGKILL);
            (cancelled ? result.Cancelled : result.TimedOut) = true;
            HasExited(pid, true);
            markExited();
        }
        const bool open = streams.Out.Value >= 0 || streams.Err.Value >= 0;
        // Closed streams alone do not end the loop, because a child may close its output and go on
        // working. After the exit, remaining output is read until both ends close or the second of
        // grace is over.
        if (exited && (!open || Clock::now() >= drainUntil)) {
            break;
        }
        // Neither the child's exit nor the cancel flag wakes poll, so it returns at least every
        // 100 ms to look at them.
        long long waitMs = 100;
        if (!exited && limited) {
            // The cast to milliseconds rounds down, and the added 1 keeps the wait from becoming 0
            // just before the deadline: 0.4 ms left gives a wait of 1 ms instead of a busy loop.
            waitMs = std::min<long long>(
                waitMs, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1);
        }
        // A closed stream has the descriptor -1, which poll ignores.
        pollfd fds[2] = {{streams.Out.Value, POLLIN, 0}, {streams.Err.Value, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(std::max(0LL, waitMs))) > 0) {
            Fd* owners[2] = {&streams.Out, &streams.Err};
            std::string* into[2] = {&result.Stdout, &result.Stderr};
            for (int i = 0; i < 2; ++i) {
                // A hang-up is answered by reading too, since data may still be in the pipe. The
                // stream is closed once ReadSome reports end of file or an error.
                if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) &&
                    !ReadSome(fds[i].fd, *into[i], request.OutputLimit, result.OutputTruncated)) {
                    owners[i]->Close();
                }
            }
        }
        if (!exited && HasExited(pid, false)) {
            markExited();
        }
    }
}

void Reap(pid_t pid, ProcessResult& result) {
    int status = 0;
    rusage usage;
    std::memset(&usage, 0, sizeof usage);
    // wait4 is used because it also delivers the resource usage. On Linux ru_maxrss is in
    // kilobytes, which PeakKb relies on.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.ExitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.Signal = WTERMSIG(status);
    }
    result.PeakKb = usage.ru_maxrss;
}

// The pointers refer to the strings of argv, which must stay alive and unchanged until the spawn
// call returns. The closing null pointer marks the end of the list.
std::vector<char*> ArgvPointers(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const std::string& arg : argv) {
        pointers.push_back(const_cast<char*>(arg.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

// The order matters: a timed-out or cancelled child was killed with SIGKILL and usually has a
// signal as well, but the reason for the kill is what gets reported. Signal 6 reads "signal
// SIGABRT", and a signal without a name is given by number.
std::string ProcessResult::Describe() const {
    if (!Started) {
        return "not started: " + StartError;
    }
    if (Cancelled) {
        return "cancelled";
    }
    if (TimedOut) {
        return "timeout";
    }
    if (Signal != 0) {
        const char* name = sigabbrev_np(Signal);
        return std::string("signal ") + (name != nullptr ? std::string("SIG") + name : std::to_string(Signal));
    }
    return "exit " + std::to_string(ExitStatus);
}

ProcessResult RunProcess(const ProcessRequest& request) {
    ProcessResult result;
    if (request.Argv.empty()) {
        result.StartError = "empty command";
        return result;
    }
    Streams streams;
    Fd outWrite, errWrite;
    if (!MakePipe(streams.Out, outWrite) || !MakePipe(streams.Err, errWrite)) {
        result.StartError = std::strerror(errno);
        return result;
    }
    SpawnSetup setup;
    SetAttributes(setup.Attr);
    // Without an input file the child sees end of file at once instead of reading from the batch's
    // own input.
    const std::string stdinPath = request.StdinPath.empty() ? "/dev/null" : request.StdinPath;
    // File actions run in the order added. Standard input is opened before the change of
    // directory, so a relative StdinPath is taken from the caller's directory, not from Cwd. The
    // dup2 copies lack the close-on-exec flag and so survive into the program.
    posix_spawn_file_actions_addopen(&setup.Actions, 0, stdinPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.Actions, outWrite.Value, 1);
    posix_spawn_file_actions_adddup2(&setup.Actions, errWrite.Value, 2);
    if (!request.Cwd.empty()) {
        posix_spawn_file_actions_addchdir_np(&setup.Actions, request.Cwd.c_str());
    }
    std::vector<char*> argv = ArgvPointers(request.Argv);
    // Taken before the spawn, so the time limit and WallMs include starting the process.
    const auto start = Clock::now();
    pid_t pid = 0;
    const bool onPath = request.Argv[0].find('/') == std::string::npos;
    int error = onPath ? posix_spawnp(&pid, argv[0], &setup.Actions, &setup.Attr, argv.data(), environ)
                       : posix_spawn(&pid, argv[0], &setup.Actions, &setup.Attr, argv.data(), environ);
    // The child has its own copies. Were these left open, the read ends would not reach end of
    // file after the child exits.
    outWrite.Close();
    errWrite.Close();
    if (error != 0) {
        result.StartError = request.Argv[0] + ": " + std::strerror(error);
        return result;
    }
    result.Started = true;
    Supervise(pid, streams, request, start, result);
    Reap(pid, result);
    result.WallMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return result;
}

std::string FindExecutable(const std::string& name) {
    auto runnable = [](const std::string& path) {
        struct stat info;
        // The test for a regular file is needed because directories also pass the X_OK check.
        return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
    };
    if (name.empty()) {
        return "";
    }
    if (name.find('/') != std::string::npos) {
        return runnable(name) ? name : "";
    }
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t begin = 0;
    // "<=" lets the loop see an empty last entry, as in "/bin:", and an empty PATH. An empty entry
    // stands for the current directory, so it is tried as "./name".
    while (begin <= dirs.size()) {
        size_t end = dirs.find(':', begin);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        std::string dir = dirs.substr(begin, end - begin);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (runnable(candidate)) {
            return candidate;
        }
        begin = end + 1;
    }
    return "";
}

} // namespace PelorinBatch
