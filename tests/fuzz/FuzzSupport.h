#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace PelorinFuzz {

/// Sends standard output and standard error to nowhere: the modes report on them, and at
/// thousands of inputs a second the reports would only slow the run down.
void SilenceStandardStreams();

/// A fresh private directory for the work files of this process, removed when the process
/// exits normally; returns its path.
std::string MakePrivateDirectory();

/// The fuzzer writes a failing input to its artifact prefix, relative to the current directory
/// at the moment of failure, which may be a work directory then: unless the command line names a
/// prefix, make it the directory the fuzzer was started in.
void KeepArtifactsInStartDirectory(int* argc, char*** argv);

/// Makes the path the current directory for the guard's lifetime.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& path);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    int Previous;
};

/// Writes the bytes to the path, replacing what was there.
void WriteFile(const std::string& path, const uint8_t* data, size_t size);
void WriteFile(const std::string& path, const std::string& text);

} // namespace PelorinFuzz
