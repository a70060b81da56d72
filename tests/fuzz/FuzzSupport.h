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

/// Writes the bytes to the path, replacing what was there.
void WriteFile(const std::string& path, const uint8_t* data, size_t size);
void WriteFile(const std::string& path, const std::string& text);

} // namespace PelorinFuzz
