#pragma once

#include <string>
#include <utility>
#include <vector>

namespace PelorinBatch {

struct OutputLines {
    std::vector<std::pair<std::string, std::string>> Keys;
    std::vector<std::string> Messages;
};

/// Splits pelorin's standard output into key=value lines and other lines. A value that opens a brace
/// ("syntax-error={...}") runs on to the line that closes it, as messages may hold newlines.
/// Empty lines are dropped.
OutputLines ParseOutputLines(const std::string& text);

/// Only the lines, none read as key=value (parse mode prints messages that may hold "=").
std::vector<std::string> SplitLines(const std::string& text);

} // namespace PelorinBatch
