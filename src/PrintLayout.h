#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <streambuf>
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

/// A stream buffer that holds a large text until its end (a file nobody reads before it is whole)
/// and lets a writer put its text straight into the room after what it holds, saving a copy.
class HeldTextBuffer : public std::streambuf {
public:
    /// Bytes it can hold at once.
    std::size_t Capacity() const { return static_cast<std::size_t>(epptr() - pbase()); }
    char* RoomBegin() const { return pptr(); }
    char* RoomEnd() const { return epptr(); }
    /// Holds the text written into the room, up to end.
    void Hold(char* end) { pbump(static_cast<int>(end - pptr())); }
    /// Hands what it holds on, so that the whole buffer is room again; false where that failed.
    virtual bool Release() = 0;
};

/// The printers' text on its way to a stream, a token at a time. A formatted insertion costs a
/// sentry each, and even the stream buffer's own put a call and its checks; so for a stream marked
/// by KeepLinesBuffered the text gathers in a buffer of its own, handed over in large pieces: with
/// Drain, and at the end of the writer's life. Any other stream (a file written in place, a string
/// stream) gets every piece at once, and a line break flushes it, so that a reader behind a pipe
/// sees every finished line. Like an insertion, it hands nothing to a stream that has failed, and
/// a write that fails marks the stream bad. Into a HeldTextBuffer of some size the text goes
/// straight, with no buffer of its own between.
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

    /// Copies the size bytes at from, N <= size <= 2 N, as its first and its last N bytes
    /// (overlapping), each read whole before it is written.
    template <size_t N>
    static void CopyHeadAndTail(char* to, const char* from, size_t size) {
        char head[N];
        char tail[N];
        std::memcpy(head, from, N);
        std::memcpy(tail, from + size - N, N);
        std::memcpy(to, head, N);
        std::memcpy(to + size - N, tail, N);
    }

    /// Copies a text into the buffer, which has room for it; returns the end of the copy. Most
    /// texts are names of a few bytes, for which a call of memcpy costs more than the copy.
    static char* CopyText(char* to, std::string_view text) {
        const char* from = text.data();
        const size_t size = text.size();
        if (size <= 16) {
            if (size >= 8) {
                CopyHeadAndTail<8>(to, from, size);
            } else if (size >= 4) {
                CopyHeadAndTail<4>(to, from, size);
            } else if (size > 0) {
                // One, two or three bytes: the first, the middle and the last, overlapping.
                to[0] = from[0];
                to[size / 2] = from[size / 2];
                to[size - 1] = from[size - 1];
            }
        } else if (size <= 32) {
            CopyHeadAndTail<16>(to, from, size);
        } else {
            std::memcpy(to, from, size);
        }
        return to + size;
    }

    /// What does not fit: the held text goes first, then this, held or handed over.
    void PutPast(char c);
    void WritePast(std::string_view text);
    void IndentPast(size_t width);
    void HandOver(const char* text, size_t size);
    /// Makes room in Direct for a text of the given size; false where there is none.
    bool Refill(size_t size);

    std::ostream& Out;
    const bool FlushLines;
    HeldTextBuffer* const Direct; ///< or null, for text held in Held
    /// Into Held or Direct's room; both null for Direct while none of its room is taken.
    char* Pos;
    char* End; ///< Held itself for a stream that gets every piece at once
    char Held[kCapacity];
};

} // namespace PelorinParser
