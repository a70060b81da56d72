#pragma once

#include <charconv>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace PelorinParser {

/// The layout the printers share: four spaces per level of indentation.
void WriteIndent(std::ostream& out, int32_t level);

/// A line break followed by a flush, so that a reader behind a pipe sees every finished line;
/// without the flush on a stream marked by KeepLinesBuffered.
void WriteNewLine(std::ostream& out);

/// Marks a stream that nobody reads before it is complete (a file not yet in place), so that its
/// line breaks need no flush: a flush a line costs a write a line.
void KeepLinesBuffered(std::ostream& out);

/// Writes into a stream's buffer directly: the printers write a token at a time, and a formatted
/// insertion costs a sentry each. Like an insertion, it writes nothing to a stream that has
/// failed, and a write that fails marks the stream bad.
class RawWriter {
public:
    explicit RawWriter(std::ostream& out) : Out(out) {}

    RawWriter& operator<<(char c) {
        if (Out.good() && Out.rdbuf()->sputc(c) == std::char_traits<char>::eof()) {
            Out.setstate(std::ios_base::badbit);
        }
        return *this;
    }
    RawWriter& operator<<(std::string_view text) {
        const auto size = static_cast<std::streamsize>(text.size());
        if (Out.good() && Out.rdbuf()->sputn(text.data(), size) != size) {
            Out.setstate(std::ios_base::badbit);
        }
        return *this;
    }
    RawWriter& operator<<(const char* text) { return *this << std::string_view(text); }
    RawWriter& operator<<(const std::string& text) { return *this << std::string_view(text); }
    RawWriter& operator<<(uint32_t number) {
        char digits[16];
        auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        return *this << std::string_view(digits, static_cast<size_t>(end - digits));
    }

private:
    std::ostream& Out;
};

} // namespace PelorinParser
