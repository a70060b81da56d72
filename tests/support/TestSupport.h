#pragma once

// Helpers that many tests share. Processes are started elsewhere (the process runner).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace PelorinTest {

/// The whole file, byte for byte; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

/// The text as one word of a POSIX shell command line, whatever characters it holds.
std::string ShellQuoted(const std::string& text);

/// Calls work(i) for every i below count, on one thread per core but at most maxWorkers. work
/// must be safe to run on several threads at once; each i is handed out exactly once.
void ForEachIndex(size_t count, const std::function<void(size_t)>& work, unsigned maxWorkers = 64);

} // namespace PelorinTest
