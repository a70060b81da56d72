#include "PrintLayout.h"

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

} // namespace PelorinParser
