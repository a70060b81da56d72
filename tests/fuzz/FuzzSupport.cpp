/*
 * Prepares a fuzzing process and gives each run its files and working directory. The effects are
 * process-wide: stream buffers, the current directory and one directory removed at exit. The
 * artifact prefix is taken from the current directory, so it must be set before a WorkingDirectory
 * guard moves elsewhere. Relative paths given to WriteFile follow that guard.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <streambuf>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace PelorinFuzz {

namespace {

/// Accepts every character and keeps none.
class NullBuffer : public std::streambuf {
protected:
    // Any value but end-of-file signals success; otherwise the stream would go bad.
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

/// Removes the directory with whatever the runs left in it.
class DirectoryRemover {
public:
    // Uses the error_code overload so that a failed removal does not throw from a destructor.
    ~DirectoryRemover() {
        if (!Path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(Path, ignored);
        }
    }
    std::string Path;
};

// Static storage ties the removal to normal process exit; an abort leaves the directory behind.
DirectoryRemover PrivateDirectory;

} // namespace

void SilenceStandardStreams() {
    // Static because the streams keep this pointer after the function returns. C stdio is
    // untouched, so fprintf to stderr still shows.
    static NullBuffer nowhere;
    std::cout.rdbuf(&nowhere);
    std::cerr.rdbuf(&nowhere);
}

std::string MakePrivateDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/pelorin-fuzz-XXXXXX";
    // mkdtemp replaces the six X characters in place, so pattern holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a private directory under " + pattern);
    }
    PrivateDirectory.Path = pattern;
    return pattern;
}

void KeepArtifactsInStartDirectory(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], "-artifact_prefix=", 17) == 0) {
            return;
        }
    }
    // The fuzzer puts the prefix directly before the file name, hence the closing slash. Both
    // statics must outlive this call because argv points into them.
    static std::string prefix = "-artifact_prefix=" + std::filesystem::current_path().string() + "/";
    static std::vector<char*> arguments((*argv), (*argv) + *argc);
    arguments.push_back(prefix.data());
    // Keeps argv null-terminated without being counted: an argc of 3 gives five entries and
    // becomes 4.
    arguments.push_back(nullptr);
    *argv = arguments.data();
    ++*argc;
}

// Holds the old directory by descriptor, so returning needs no path.
WorkingDirectory::WorkingDirectory(const std::string& path) : Previous(open(".", O_RDONLY | O_DIRECTORY)) {
    if (Previous < 0 || chdir(path.c_str()) != 0) {
        throw std::runtime_error("cannot enter " + path);
    }
}

WorkingDirectory::~WorkingDirectory() {
    // A destructor cannot usefully throw, and going on in the wrong directory would mislead later
    // runs.
    if (fchdir(Previous) != 0) {
        std::abort();
    }
    close(Previous);
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

void WriteFile(const std::string& path, const std::string& text) {
    WriteFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

} // namespace PelorinFuzz
