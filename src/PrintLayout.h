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

/// Marks a stream that nobody reads before it is complete (a file not yet in place, /dev/null), so
/// that its line breaks need no flush: a flush a line costs a write a line.
void KeepLinesBuffered(std::ostream& out);
/// Whether KeepLinesBuffered marked the stream.
bool KeepsLinesBuffered(std::ostream& out);

/// The printers' text on its way to a stream, a token at a time. A formatted insertion costs a
/// sentry each, and even the stream buffer's own put a call and its checks; so for a stream marked
/// by KeepLinesBuffered the text gathers in a buffer of its own, handed over in large pieces: with
/// Drain, and at the end of the writer's life. Any other stream (a file written in place, a string
/// stream) gets every piece at once, and a line break flushes it, so that a reader behind a pipe
/// sees every finished line. Like an insertion, it hands nothing to a stream that has failed, and
/// a write that fails marks the stream bad.
class RawWriter {
public:
    explicit RawWriter(std::ostream& out);
    ~RawWriter();
    RawWriter(const RawWriter&) = delete;
    RawWriter& operator=(const RawWriter&) = delete;

    RawWriter& operator<<(char c) {
        if (Pos != End) {
            *Pos++ = c;
        } else {
            PutPast(c);
        }
        return *this;
    }
    RawWriter& operator<<(std::string_view text) {
        if (text.size() <= static_cast<size_t>(End - Pos)) {
            Pos = CopyText(Pos, text);
        } else {
            WritePast(text);
        }
        return *this;
    }
    /// A character and a text, such as the space and the token of the next term.
    void Put(char lead, std::string_view text) {
        char* const at = Pos;
        if (text.size() < static_cast<size_t>(End - at)) {
            *at = lead;
            Pos = CopyText(at + 1, text);
        } else {
            *this << lead << text;
        }
    }
    /// Two characters and a text: " (" and the name of an application among arguments.
    void Put(char first, char second, std::string_view text) {
        char* const at = Pos;
        if (text.size() + 1 < static_cast<size_t>(End - at)) {
            at[0] = first;
            at[1] = second;
            Pos = CopyText(at + 2, text);
        } else {
            *this << first << second << text;
        }
    }
    RawWriter& operator<<(const char* text) { return *this << std::string_view(text); }
    RawWriter& operator<<(const std::string& text) { return *this << std::string_view(text); }
    RawWriter& operator<<(uint32_t number) {
        char digits[16];
        auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        const size_t size = static_cast<size_t>(end - digits);
        if (size <= static_cast<size_t>(End - Pos)) {
            std::memcpy(Pos, digits, size);
            Pos += size;
        } else {
            WritePast(std::string_view(digits, size));
        }
        return *this;
    }

    /// The layout the printers share: four spaces per level of indentation.
    void Indent(int32_t level) {
        if (level <= 0) {
            return;
        }
        const size_t width = 4 * static_cast<size_t>(level);
        if (width <= static_cast<size_t>(End - Pos)) {
            std::memset(Pos, ' ', width);
            Pos += width;
        } else {
            IndentPast(width);
        }
    }
    /// A line break, flushed at once unless the stream is marked by KeepLinesBuffered.
    void NewLine() {
        *this << '\n';
        if (FlushLines) {
            Out.flush();
        }
    }
    /// Hands everything held to the stream's buffer.
    void Drain();

private:
    static constexpr size_t kCapacity = 16384;

    /// Copies a text into the buffer, which has room for it; returns the end of the copy. Most
    /// texts are names of a few bytes, for which a call of memcpy costs more than the copy.
    static char* CopyText(char* to, std::string_view text) {
        const char* from = text.data();
        const size_t size = text.size();
        if (size <= 16) {
            if (size >= 8) {
                uint64_t head;
                uint64_t tail;
                std::memcpy(&head, from, 8);
                std::memcpy(&tail, from + size - 8, 8);
                std::memcpy(to, &head, 8);
                std::memcpy(to + size - 8, &tail, 8);
            } else if (size >= 4) {
                uint32_t head;
                uint32_t tail;
                std::memcpy(&head, from, 4);
                std::memcpy(&tail, from + size - 4, 4);
                std::memcpy(to, &head, 4);
                std::memcpy(to + size - 4, &tail, 4);
            } else if (size > 0) {
                // One, two or three bytes: the first, the middle and the last, overlapping.
                to[0] = from[0];
                to[size / 2] = from[size / 2];
                to[size - 1] = from[size - 1];
            }
            return to + size;
        }
        if (size <= 32) {
            char head[16];
            char tail[16];
            std::memcpy(head, from, 16);
            std::memcpy(tail, from + size - 16, 16);
            std::memcpy(to, head, 16);
            std::memcpy(to + size - 16, tail, 16);
            return to + size;
        }
        std::memcpy(to, from, size);
        return to + size;
    }

    /// What does not fit: the held text goes first, then this, held or handed over.
    void PutPast(char c);
    void WritePast(std::string_view text);
    void IndentPast(size_t width);
    void HandOver(const char* text, size_t size);

    std::ostream& Out;
    const bool FlushLines;
    char* Pos;
    char* const End; ///< Held itself for a stream that gets every piece at once
    char Held[kCapacity];
};

} // namespace PelorinParser
