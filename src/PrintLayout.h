#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

// Where a string's storage always holds 16 bytes from its start (libstdc++'s own strings, whose
// capacity is never below 15), a short text is copied in blocks that may read past its end.
#if defined(__GLIBCXX__) && _GLIBCXX_USE_CXX11_ABI
#define PELORIN_HELD_TEXT_COPY 1
#else
#define PELORIN_HELD_TEXT_COPY 0
#endif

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
    /// Where the text ends and the end of the room after it, for a printer that writes into the
    /// room by the Put functions below, with the two kept in its own variables meanwhile (a
    /// byte's store may alias the writer's own, which are then stored and read again around
    /// every piece). It hands the room back with Resume before it writes through the writer.
    char* At() const { return Pos; }
    char* Limit() const { return End; }
    void Resume(char* pos) { Pos = pos; }
    /// A character at pos; returns where the text ends, with end updated where room was made.
    char* Put(char* pos, char*& end, char c) {
        if (pos != end) {
            *pos = c;
            return pos + 1;
        }
        pos = PutPast(pos, c);
        end = End;
        return pos;
    }
    /// The characters of leads ("(", " " or " (") and a text that a string holds (a name, a
    /// literal): most of a term's text goes this way.
    template <size_t N>
    char* Put(char* pos, char*& end, const char (&leads)[N], const std::string& text) {
        constexpr size_t kLeads = N - 1;
#if PELORIN_HELD_TEXT_COPY
        if (text.size() <= kHeldPiece && static_cast<size_t>(end - pos) >= kLeads + kHeldPiece) {
            std::memcpy(pos, leads, kLeads);
            return CopyHeldText(pos + kLeads, text);
        }
#endif
        pos = PutPast(pos, std::string_view(leads, kLeads), text);
        end = End;
        return pos;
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
    /// A fixed text with line breaks in it (")\n\n"): its bytes at once where lines need no flush,
    /// else a line at a time, each flushed as NewLine does.
    template <size_t N>
    void PutLines(const char (&text)[N]) {
        constexpr size_t kSize = N - 1;
        if (!FlushLines && static_cast<size_t>(End - Pos) >= kSize) {
            std::memcpy(Pos, text, kSize);
            Pos += kSize;
            return;
        }
        PutLinesPast(std::string_view(text, kSize));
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

#if PELORIN_HELD_TEXT_COPY
    /// The longest text that CopyHeldText copies; it writes up to as many bytes.
    static constexpr size_t kHeldPiece = 32;

    /// Copies a string's text of at most kHeldPiece bytes as two overlapping 16-byte blocks,
    /// without a branch on its length (lengths of names alternate at random). Here a string's
    /// storage has room for 16 bytes from its start whatever it holds (its capacity is at least
    /// 15, plus the terminator), so both reads stay within it; the bytes written past the text
    /// are room the next piece takes.
    static char* CopyHeldText(char* to, const std::string& text) {
        const char* from = text.data();
        const size_t size = text.size();
        const size_t tailAt = size > 16 ? size - 16 : 0;
        char head[16];
        char tail[16];
        std::memcpy(head, from, 16);
        std::memcpy(tail, from + tailAt, 16);
        std::memcpy(to, head, 16);
        std::memcpy(to + tailAt, tail, 16);
        return to + size;
    }
#endif

    void PutLinesPast(std::string_view text);
    /// Put's ways when the room at pos is short; they return where the text then ends.
    char* PutPast(char* pos, char c);
    char* PutPast(char* pos, std::string_view leads, std::string_view text);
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
