#pragma once

#include <cstdint>
#include <string>

namespace PelorinParser {

class SourceLocation {
public:
    constexpr SourceLocation(int32_t lineNum, int32_t colNum) : LineNum(lineNum), ColNum(colNum) {}

    /// "Line: L, Col: C", the suffix of many messages.
    std::string ToString() const;

    /// The location of nodes that have no position in the input.
    static const SourceLocation None;

    int32_t LineNum;
    int32_t ColNum;
};

} // namespace PelorinParser
