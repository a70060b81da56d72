// The process runner that pelorin-batch and the tests share: how children end, what they leave.

#include "ProcessRunner.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using PelorinBatch::FindExecutable;
using PelorinBatch::ProcessResult;
using PelorinBatch::ProcessRequest;
using PelorinBatch::RunProcess;

namespace {

ProcessResult Shell(const std::string& script, double seconds = 0) {
    ProcessRequest request;
    request.Argv = {"/bin/sh", "-c", script};
    request.TimeLimitSeconds = seconds;
    return RunProcess(request);
}

/// Running, that is: neither gone nor a zombie waiting for a parent that may never reap it.
bool Alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    return kill(pid, 0) == 0 && stat >> pidText >> name >> state && state != "Z";
}

struct EndCase {
    const char* Script;
    int ExitStatus;
    int Signal;
    const char* Stdout;
    const char* Stderr;
    const char* Described;
};

TEST(ProcessRunner, RecordsHowTheChildEnded) {
    const EndCase cases[] = {
        {"echo out; echo err >&2", 0, 0, "out\n", "err\n", "exit 0"},
        {"printf 'no newline'; exit 3", 3, 0, "no newline", "", "exit 3"},
        {"kill -SEGV $$", -1, SIGSEGV, "", "", "signal SIGSEGV"},
        {"kill -ABRT $$", -1, SIGABRT, "", "", "signal SIGABRT"},
        // Inherited signal settings must not reach the child: it dies of SIGPIPE as it would alone.
        {"trap - PIPE; yes | head -c 3", 0, 0, "y\ny", "", "exit 0"},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.Script);
        const ProcessResult result = Shell(c.Script);
        EXPECT_TRUE(result.Started);
        EXPECT_EQ(result.ExitStatus, c.ExitStatus);
        EXPECT_EQ(result.Signal, c.Signal);
        EXPECT_EQ(result.Stdout, c.Stdout);
        EXPECT_EQ(result.Stderr, c.Stderr);
        EXPECT_EQ(result.Describe(), c.Described);
        EXPECT_FALSE(result.TimedOut);
    }
}

TEST(ProcessRunner, ATimeOutKillsTheWholeGroupAndReturnsAtOnce) {
    const std::string pidFile = testing::TempDir() + "runner_grandchild.pid";
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result = Shell("sleep 300 & echo $! > '" + pidFile + "'; echo started; wait", 0.5);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(result.TimedOut);
    EXPECT_EQ(result.Signal, SIGKILL);
    EXPECT_EQ(result.Describe(), "timeout");
    EXPECT_EQ(result.Stdout, "started\n");
    EXPECT_LT(seconds, 3.0);
    pid_t grandchild = 0;
    std::ifstream(pidFile) >> grandchild;
    ASSERT_GT(grandchild, 0);
    // SIGKILL is delivered at once, but the process table may show it a moment longer.
    for (int i = 0; i < 50 && Alive(grandchild); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(Alive(grandchild));
}

TEST(ProcessRunner, AChildThatExitsLeavingABackgroundWriterDoesNotHang) {
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result = Shell("(sleep 300) & echo done", 0);
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Stdout, "done\n");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
}

TEST(ProcessRunner, RunsInTheDirectoryGivenAndReadsTheStdinGiven) {
    const std::string dir = testing::TempDir();
    std::ofstream(dir + "runner_input.txt") << "from a file\n";
    ProcessRequest request;
    request.Argv = {"sh", "-c", "pwd; cat"};
    request.Cwd = dir;
    request.StdinPath = dir + "runner_input.txt";
    const ProcessResult result = RunProcess(request);
    char resolved[4096];
    ASSERT_NE(realpath(dir.c_str(), resolved), nullptr);
    EXPECT_EQ(result.Stdout, std::string(resolved) + "\nfrom a file\n");
    // Without a file, stdin is empty rather than ours (which may be a terminal that never ends).
    const ProcessResult empty = Shell("cat", 5);
    EXPECT_FALSE(empty.TimedOut);
    EXPECT_EQ(empty.Stdout, "");
}

TEST(ProcessRunner, ReportsAProgramThatCannotStart) {
    for (const char* program : {"/nonexistent/program", "no-such-program-on-path-pelorin"}) {
        SCOPED_TRACE(program);
        ProcessRequest request;
        request.Argv = {program};
        const ProcessResult result = RunProcess(request);
        EXPECT_FALSE(result.Started);
        EXPECT_NE(result.StartError.find("No such file"), std::string::npos) << result.StartError;
        EXPECT_EQ(result.Describe().rfind("not started: ", 0), 0u);
    }
}

TEST(ProcessRunner, KeepsOutputUpToItsLimitAndDrainsTheRest) {
    ProcessRequest request;
    request.Argv = {"sh", "-c", "head -c 3000000 /dev/zero; echo tail >&2"};
    request.OutputLimit = 1000;
    const ProcessResult result = RunProcess(request);
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Stdout.size(), 1000u);
    EXPECT_TRUE(result.OutputTruncated);
    EXPECT_EQ(result.Stderr, "tail\n");
}

TEST(ProcessRunner, MeasuresPeakMemoryAndWallTime) {
    // 64 MiB touched by the child itself: its peak must show it. A child's peak starts from what it
    // shared with this process before exec, larger under the sanitizers, so the two children are
    // compared with each other rather than with a fixed bound.
    const ProcessResult big = Shell("v=$(head -c 67108864 /dev/zero | tr '\\0' x); echo ${#v}");
    const ProcessResult small = Shell("true");
    EXPECT_EQ(big.Stdout, "67108864\n");
    EXPECT_GT(big.PeakKb, 60000);
    EXPECT_LT(small.PeakKb, big.PeakKb - 50000);
    EXPECT_GE(Shell("sleep 0.3").WallMs, 300);
}

TEST(ProcessRunner, ManyChildrenAtOnceFromSeveralThreads) {
    // Pipes must not leak into the children of other threads, or a job would wait for another's end.
    std::vector<std::thread> threads;
    std::vector<ProcessResult> results(16);
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&results, i] { results[i] = Shell(i % 2 ? "sleep 1; echo slow" : "echo fast"); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].Stdout, i % 2 ? "slow\n" : "fast\n");
        if (i % 2 == 0) {
            EXPECT_LT(results[i].WallMs, 800) << "a fast child waited for a slow one";
        }
    }
}

TEST(ProcessRunner, FindsExecutablesOnPath) {
    EXPECT_EQ(FindExecutable("sh").empty(), false);
    EXPECT_EQ(FindExecutable("/bin/sh"), "/bin/sh");
    EXPECT_EQ(FindExecutable("no-such-program-on-path-pelorin"), "");
    EXPECT_EQ(FindExecutable("/etc/passwd"), ""); // exists, not executable
}

} // namespace
