#pragma once

#include <string>
#include <vector>

namespace PelorinParser {

/// The whole-line comments of a benchmark, by the top-level command they stand before (or in).
/// The parser drops comments, so the source is scanned again for them.
class CommentMap {
public:
    /// Reads the file; an unreadable file has no comments (the parse reports it).
    explicit CommentMap(const std::string& path);

    /// Comments standing before command number index (counted from 0) or inside it; index equal
    /// to the number of commands gives those after the last one.
    const std::vector<std::string>& Before(size_t index) const;

private:
    void Scan(const std::string& text);

    std::vector<std::vector<std::string>> ByCommand;
    const std::vector<std::string> None;
};

} // namespace PelorinParser
