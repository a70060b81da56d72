/*
 * Sorts a tool's text output into key=value pairs and free messages, or simply into lines. The
 * pair reader goes line by line and carries one piece of state, whether a braced value is still
 * open; while it is, lines are added to the last pair without being examined.
 */
#include "OutputLines.h"

#include <cctype>
#include <sstream>

namespace PelorinBatch {

namespace {

bool IsKey(const std::string& key) {
    if (key.empty()) {
        return false;
    }
    for (char c : key) {
        // Keys are words with dashes; "num-of-funcs-to-synth " carries a blank before its "=".
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ' ')) {
            return false;
        }
    }
    // A blank is allowed inside or at the end of a key but not in front, so an indented line with
    // "=" counts as a message.
    return key.front() != ' ';
}

} // namespace

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

OutputLines ParseOutputLines(const std::string& text) {
    OutputLines result;
    std::istringstream in(text);
    std::string line;
    bool inBraces = false;
    while (std::getline(in, line)) {
        if (inBraces) {
            // An open brace implies that a pair was just added, so back() is valid. Blank lines
            // are kept here: "syntax-error={a", an empty line and "b}" give the value "{a\n\nb}".
            // If no line ends in "}", the value takes the rest of the text.
            result.Keys.back().second += "\n" + line;
            inBraces = line.empty() || line.back() != '}';
            continue;
        }
        if (line.empty()) {
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos || !IsKey(line.substr(0, equals))) {
            result.Messages.push_back(line);
            continue;
        }
        std::string value = line.substr(equals + 1);
        // "{x}" is complete on its own line, while "{" alone or "{x" stays open. Without the check
        // for an empty value, front() and back() would be undefined.
        inBraces = !value.empty() && value.front() == '{' && value.back() != '}';
        result.Keys.emplace_back(line.substr(0, equals), value);
    }
    return result;
}

} // namespace PelorinBatch
