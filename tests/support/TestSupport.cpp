/*
 * Helpers for tests: reading a file whole, quoting text for a shell and spreading indexed work
 * over threads.
 */
#include "TestSupport.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace PelorinTest {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// For example, it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // A quote ends the quoted run, is written escaped, and a new run begins.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Returns once all indices are done. The work runs concurrently and must let no exception escape,
// which would end the process.
void ForEachIndex(size_t count, const std::function<void(size_t)>& work, unsigned maxWorkers) {
    std::atomic<size_t> next{0};
    // hardware_concurrency may return 0, so at least one worker is forced.
    const unsigned workers = std::max(1u, std::min(maxWorkers, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            // The atomic increment hands each index to exactly one worker.
            for (size_t i = next++; i < count; i = next++) {
                work(i);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

} // namespace PelorinTest
