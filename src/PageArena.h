#pragma once

#include <cstddef>
#include <mutex>

namespace PelorinParser {

/// Where the node pools, the command's small-object lists and the scanner's token texts get
/// their chunks. A first touch of a fresh page costs more than most of what is then done with it,
/// so a large input gets its chunks from one stretch of transparent huge pages, one fault per
/// 2 MB. Where the kernel gives no huge pages there, each chunk of the stretch is populated in one
/// call as it is taken, which costs a third less than faulting its pages one by one. Otherwise,
/// or when the stretch cannot be had or is used up, chunks come from malloc.
/// Chunks are never handed back: what is cut from them is recycled by whoever took them.
class PageArena {
public:
    /// Ready before any static constructor asks for memory.
    constexpr PageArena() = default;
    PageArena(const PageArena&) = delete;
    PageArena& operator=(const PageArena&) = delete;

    /// The one the process's pools share.
    static PageArena& Process();

    /// A chunk of at least the given size, aligned for any object; throws std::bad_alloc only
    /// when malloc fails too.
    void* Take(std::size_t bytes);

    /// Told how large an input is before it is read: if its tree will fill enough pages to pay
    /// for a huge page, the chunks taken after this come from a stretch of them.
    void ExpectInput(std::size_t inputBytes);

    /// What is left of the current stretch.
    std::size_t RoomLeft();

    /// Memory that is there already, for a buffer that lives a short while: the rest of the huge
    /// page the next chunk would come from, taken as a chunk. Empty where the stretch has no huge
    /// pages, or where less than the least is left of it.
    struct Span {
        char* Data = nullptr;
        std::size_t Size = 0;
    };
    Span TakeRestOfHugePage(std::size_t least);
    /// Returns a span taken last to the stretch; one taken before a later chunk stays taken.
    void GiveBack(Span span);

    /// Bytes of arena memory an input byte needs, about: nodes, their names and lists, its text.
    static constexpr std::size_t kBytesPerInputByte = 12;
    /// A huge page costs about as much as 55 faults of 4 KB pages; below twice that, it may not pay.
    static constexpr std::size_t kLeastWorthAHugePage = 512 * 1024;
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;

    /// How the pages of the current stretch are had.
    enum class Pages {
        Faulted,   ///< one by one as touched: no stretch, or no way to populate
        ToProbe,   ///< not known until the stretch's first chunk is taken
        Huge,      ///< 2 MB at a time
        Populated, ///< each chunk's pages in one call as it is taken
    };
    Pages StretchPages();

private:
    void MapStretch(std::size_t need);
    void HaveReady(char* chunk, std::size_t bytes);

    // The command runs one thread; the tests run several.
    std::mutex Lock;
    char* Next = nullptr;
    std::size_t Room = 0;
    std::size_t Announced = 0;
    Pages Stretch = Pages::Faulted;
};

} // namespace PelorinParser
