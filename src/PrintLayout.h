#pragma once

#include <cstdint>
#include <iosfwd>

namespace PelorinParser {

/// The layout the printers share: four spaces per level of indentation.
void WriteIndent(std::ostream& out, int32_t level);

/// A line break followed by a flush, so that a reader behind a pipe sees every finished line;
/// without the flush on a stream marked by KeepLinesBuffered.
void WriteNewLine(std::ostream& out);

/// Marks a stream that nobody reads before it is complete (a file not yet in place), so that its
/// line breaks need no flush: a flush a line costs a write a line.
void KeepLinesBuffered(std::ostream& out);

} // namespace PelorinParser
