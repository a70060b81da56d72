#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace PelorinParser {

/// Four spaces per level of indentation, straight into a stream (for printers that format as they go).
void WriteIndent(std::ostream& out, int32_t level);

/// A line break followed by a flush, so that a reader behind a pipe sees every finished line;
/// without the flush on a stream marked by KeepLinesBuffered.
void WriteNewLine(std::ostream& out);

/// Marks a stream that nobody reads before it is complete (a file not yet in place), so that its
/// line breaks need no flush: a flush a line costs a write a line.
void KeepLinesBuffered(std::ostream& out);

/// The printers' text on its way to a stream. The printers write a token at a time, and even the
/// stream buffer's own put costs a call and its checks per token; so the text gathers in a buffer
/// of its own, handed to the stream in large pieces. A line break hands over the line and flushes
/// it, so that a reader behind a pipe sees every finished line at once, unless the stream is marked
/// by KeepLinesBuffered. Like an insertion, it hands nothing to a stream that has failed, and a
/// write that fails marks the stream bad. What is still held goes to the stream with Drain and at
/// the end of the writer's life.
class RawWriter {
public:
    explicit RawWriter(std::ostream& out);
    ~RawWriter();
    RawWriter(const RawWriter&) = delete;
    RawWriter& operator=(const RawWriter&) = delete;

    RawWriter& operator<<(char c) {
        if (Pos == End) {
            Drain();
        }
        *Pos++ = c;
        return *this;
    }
    RawWriter& operator<<(std::string_view text) {
        if (text.size() <= static_cast<size_t>(End - Pos)) {
            std::memcpy(Pos, text.data(), text.size());
            Pos += text.size();
        } else {
            WriteLong(text);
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

    /// The layout the printers share: four spaces per level of indentation.
    void Indent(int32_t level);
    /// A line break, flushed to the stream unless the stream is marked by KeepLinesBuffered.
    void NewLine() {
        *this << '\n';
        if (FlushLines) {
            FlushLine();
        }
    }
    /// Hands everything held to the stream's buffer.
    void Drain();

private:
    static constexpr size_t kCapacity = 16384;

    void WriteLong(std::string_view text);
    void FlushLine();

    std::ostream& Out;
    const bool FlushLines;
    char* Pos;
    char* End;
    char Held[kCapacity];
};

} // namespace PelorinParser
