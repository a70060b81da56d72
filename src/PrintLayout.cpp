#include "PrintLayout.h"

#include <algorithm>
#include <cstring>
#include <ostream>

namespace PelorinParser {

namespace {

const char* const Spaces = "                                                                ";
const std::streamsize SpacesLength = 64;

/// The slot of a stream's word that KeepLinesBuffered sets.
int BufferedLinesSlot() {
    static const int slot = std::ios_base::xalloc();
    return slot;
}

} // namespace

void WriteIndent(std::ostream& out, int32_t level) {
    std::streamsize remaining = 4 * static_cast<std::streamsize>(level);
    while (remaining > 0) {
        std::streamsize chunk = remaining < SpacesLength ? remaining : SpacesLength;
        out.write(Spaces, chunk);
        remaining -= chunk;
    }
}

void WriteNewLine(std::ostream& out) {
    out.put('\n');
    if (!KeepsLinesBuffered(out)) {
        out.flush();
    }
}

void KeepLinesBuffered(std::ostream& out) { out.iword(BufferedLinesSlot()) = 1; }

bool KeepsLinesBuffered(std::ostream& out) { return out.iword(BufferedLinesSlot()) != 0; }

namespace {

/// The stream's buffer where text can go straight into it: held, and larger than a writer's own.
HeldTextBuffer* DirectBufferOf(std::ostream& out, size_t least) {
    auto* buffer = dynamic_cast<HeldTextBuffer*>(out.rdbuf());
    return buffer != nullptr && buffer->Capacity() >= least ? buffer : nullptr;
}

} // namespace

RawWriter::RawWriter(std::ostream& out)
    : Out(out), FlushLines(!KeepsLinesBuffered(out)), Direct(FlushLines ? nullptr : DirectBufferOf(out, kCapacity)),
      Pos(Direct != nullptr ? nullptr : Held), End(Direct != nullptr ? nullptr : FlushLines ? Held : Held + kCapacity) {}

RawWriter::~RawWriter() { Drain(); }

void RawWriter::IndentPast(size_t width) {
    while (width > 0) {
        size_t chunk = std::min(width, static_cast<size_t>(SpacesLength));
        *this << std::string_view(Spaces, chunk);
        width -= chunk;
    }
}

void RawWriter::Drain() {
    if (Direct != nullptr) {
        // Let go of the room: whoever writes to the stream next writes after this text.
        if (Pos != nullptr) {
            Direct->Hold(Pos);
        }
        Pos = End = nullptr;
        return;
    }
    const size_t size = static_cast<size_t>(Pos - Held);
    Pos = Held;
    HandOver(Held, size);
}

bool RawWriter::Refill(size_t size) {
    if (Pos != nullptr) {
        Direct->Hold(Pos);
    }
    if (static_cast<size_t>(Direct->RoomEnd() - Direct->RoomBegin()) < size && !Direct->Release()) {
        Out.setstate(std::ios_base::badbit);
    }
    // A window of the room as large as a buffer of our own, so that a large piece takes the same
    // way as there: handed over whole, not copied.
    Pos = Direct->RoomBegin();
    End = Pos + std::min(static_cast<size_t>(Direct->RoomEnd() - Pos), kCapacity);
    return static_cast<size_t>(End - Pos) >= size;
}

void RawWriter::PutPast(char c) {
    if (Direct != nullptr) {
        if (Refill(1)) {
            *Pos++ = c;
        }
        return;
    }
    if (End == Held) {
        if (Out.good() && Out.rdbuf()->sputc(c) == std::char_traits<char>::eof()) {
            Out.setstate(std::ios_base::badbit);
        }
        return;
    }
    Drain();
    *Pos++ = c;
}

char* RawWriter::PutPast(char* pos, char c) {
    Pos = pos;
    *this << c;
    return Pos;
}

char* RawWriter::PutPast(char* pos, std::string_view leads, std::string_view text) {
    Pos = pos;
    *this << leads << text;
    return Pos;
}

void RawWriter::PutLinesPast(std::string_view text) {
    for (size_t lineEnd = text.find('\n'); lineEnd != std::string_view::npos; lineEnd = text.find('\n')) {
        *this << text.substr(0, lineEnd);
        NewLine();
        text.remove_prefix(lineEnd + 1);
    }
    *this << text;
}

void RawWriter::WritePast(std::string_view text) {
    // A large piece (a term's text kept from an earlier print) is handed over whole, which may
    // spare its copy.
    if (Direct != nullptr && text.size() < kCapacity) {
        if (Refill(text.size())) {
            std::memcpy(Pos, text.data(), text.size());
            Pos += text.size();
        }
        return;
    }
    Drain();
    if (text.size() <= static_cast<size_t>(End - Pos)) {
        std::memcpy(Pos, text.data(), text.size());
        Pos += text.size();
    } else {
        HandOver(text.data(), text.size());
    }
}

void RawWriter::HandOver(const char* text, size_t size) {
    const auto length = static_cast<std::streamsize>(size);
    if (length > 0 && Out.good() && Out.rdbuf()->sputn(text, length) != length) {
        Out.setstate(std::ios_base::badbit);
    }
}

} // namespace PelorinParser
