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
    if (out.iword(BufferedLinesSlot()) == 0) {
        out.flush();
    }
}

void KeepLinesBuffered(std::ostream& out) { out.iword(BufferedLinesSlot()) = 1; }

RawWriter::RawWriter(std::ostream& out)
    : Out(out), FlushLines(out.iword(BufferedLinesSlot()) == 0), Pos(Held), End(Held + kCapacity) {}

RawWriter::~RawWriter() { Drain(); }

void RawWriter::Indent(int32_t level) {
    size_t remaining = level > 0 ? 4 * static_cast<size_t>(level) : 0;
    while (remaining > 0) {
        if (Pos == End) {
            Drain();
        }
        size_t chunk = std::min(remaining, static_cast<size_t>(End - Pos));
        std::memset(Pos, ' ', chunk);
        Pos += chunk;
        remaining -= chunk;
    }
}

void RawWriter::Drain() {
    const auto size = static_cast<std::streamsize>(Pos - Held);
    Pos = Held;
    if (size > 0 && Out.good() && Out.rdbuf()->sputn(Held, size) != size) {
        Out.setstate(std::ios_base::badbit);
    }
}

void RawWriter::WriteLong(std::string_view text) {
    Drain();
    if (text.size() <= kCapacity) {
        std::memcpy(Pos, text.data(), text.size());
        Pos += text.size();
        return;
    }
    const auto size = static_cast<std::streamsize>(text.size());
    if (Out.good() && Out.rdbuf()->sputn(text.data(), size) != size) {
        Out.setstate(std::ios_base::badbit);
    }
}

void RawWriter::FlushLine() {
    Drain();
    Out.flush();
}

} // namespace PelorinParser
