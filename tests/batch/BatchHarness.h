#pragma once

// Runs pelorin-batch as its users do, in a directory of the test's own, and reads its reports.

#include "CsvReport.h"
#include "ProcessRunner.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace BatchTesting {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const std::string kFixtures = PELORIN_BATCH_FIXTURES;
const std::string kShared = PELORIN_SHARED_DIR;

using PelorinTest::ReadFile;

inline void WriteText(const fs::path& path, const std::string& text, bool executable = false) {
    std::ofstream(path, std::ios::binary) << text;
    if (executable) {
        chmod(path.c_str(), 0755);
    }
}

/// Running, that is: neither gone nor a zombie waiting for a parent that may never reap it.
inline bool Alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    return kill(pid, 0) == 0 && stat >> pidText >> name >> state && state != "Z";
}

/// A test's own directory, removed at its end.
class BatchTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "batch_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(Dir, ignored);
    }

    /// pelorin-batch with the arguments, in Dir, with plain progress lines.
    PelorinBatch::ProcessResult Batch(const std::vector<std::string>& arguments, double seconds = 240) {
        PelorinBatch::ProcessRequest request;
        request.Argv = {PELORIN_BATCH_BINARY, "--progress", "lines"};
        request.Argv.insert(request.Argv.end(), arguments.begin(), arguments.end());
        request.Cwd = Dir.string();
        request.TimeLimitSeconds = seconds;
        return PelorinBatch::RunProcess(request);
    }

    Json ReadJson(const std::string& name) {
        return Json::parse(ReadFile(Dir / name));
    }

    std::vector<std::vector<std::string>> ReadCsv(const std::string& name) {
        return PelorinBatch::ParseCsv(ReadFile(Dir / name));
    }

    fs::path Dir;
};

/// The rows of a JSON report by the benchmark's path below the fixtures' tree ("CLIA_Track/max2.sl").
inline std::map<std::string, Json> RowsByBenchmark(const Json& report) {
    std::map<std::string, Json> rows;
    for (const Json& row : report.at("jobs")) {
        std::string path = row.at("benchmark").get<std::string>();
        const size_t tree = path.rfind("/tree/");
        rows[tree == std::string::npos ? path : path.substr(tree + 6)] = row;
    }
    return rows;
}

/// The summary line of a label ("valid      3" gives 3); -1 when absent.
inline long SummaryCount(const std::string& summary, const std::string& label) {
    size_t at = 0;
    while ((at = summary.find(label, at)) != std::string::npos) {
        const bool lineStart = at == 0 || summary[at - 1] == '\n';
        const size_t end = summary.find('\n', at);
        const std::string rest = summary.substr(at + label.size(), end - at - label.size());
        if (lineStart && !rest.empty() && rest.find_first_not_of(' ') != std::string::npos &&
            rest.find_first_not_of(" 0123456789") == std::string::npos && rest[0] == ' ') {
            return std::stol(rest);
        }
        at += label.size();
    }
    return -1;
}

} // namespace BatchTesting
