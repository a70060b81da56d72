#include "PageArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace PelorinParser {

namespace {

constexpr std::size_t kAlignment = 16;
constexpr std::size_t kPage = 4096;
// Beyond this an input's faults are a small part of its work, and under a limit on the address
// space a larger stretch could leave malloc short; malloc serves the rest.
constexpr std::size_t kLargestStretch = std::size_t{64} << 20;

std::uintptr_t RoundUp(std::uintptr_t value, std::uintptr_t step) { return (value + step - 1) / step * step; }

// Constant-initialised, so static constructors may take chunks in any order.
PageArena ProcessArena;

} // namespace

PageArena& PageArena::Process() { return ProcessArena; }

void* PageArena::Take(std::size_t bytes) {
    if (bytes > SIZE_MAX - kAlignment) {
        throw std::bad_alloc();
    }
    bytes = RoundUp(bytes, kAlignment);
    {
        const std::lock_guard<std::mutex> guard(Lock);
        if (bytes <= Room) {
            char* chunk = Next;
            Next += bytes;
            Room -= bytes;
            HaveReady(chunk, bytes);
            return chunk;
        }
    }
    void* chunk = std::malloc(bytes);
    if (chunk == nullptr) {
        throw std::bad_alloc();
    }
    return chunk;
}

void PageArena::ExpectInput(std::size_t inputBytes) {
    const std::size_t need =
        inputBytes > kLargestStretch / kBytesPerInputByte ? kLargestStretch : inputBytes * kBytesPerInputByte;
    const std::lock_guard<std::mutex> guard(Lock);
    // A later input no larger than one announced before reuses what the earlier one freed.
    if (need < kLeastWorthAHugePage || need <= Announced) {
        return;
    }
    Announced = need;
    MapStretch(need);
}

PageArena::Pages PageArena::StretchPages() {
    const std::lock_guard<std::mutex> guard(Lock);
    return Stretch;
}

std::size_t PageArena::RoomLeft() {
    const std::lock_guard<std::mutex> guard(Lock);
    return Room;
}

PageArena::Span PageArena::TakeRestOfHugePage(std::size_t least) {
    const std::lock_guard<std::mutex> guard(Lock);
    if (Stretch != Pages::Huge || Room == 0) {
        return {};
    }
    const auto next = reinterpret_cast<std::uintptr_t>(Next);
    const std::size_t rest = std::min<std::size_t>(Room, RoundUp(next + 1, kHugePage) - next);
    // The page's last 4 KB tell whether the kernel gave it whole; a page it split is not taken.
    unsigned char resident = 0;
    if (rest < least || mincore(reinterpret_cast<void*>(next + rest - kPage), kPage, &resident) != 0 ||
        (resident & 1) == 0) {
        return {};
    }
    Span span{Next, rest};
    Next += rest;
    Room -= rest;
    return span;
}

void PageArena::GiveBack(Span span) {
    const std::lock_guard<std::mutex> guard(Lock);
    if (span.Data != nullptr && span.Data + span.Size == Next) {
        Next = span.Data;
        Room += span.Size;
    }
}

void PageArena::MapStretch(std::size_t need) {
    const std::size_t length = RoundUp(need, kHugePage);
    // A huge page more than the stretch, so that an aligned stretch fits wherever it lands.
    void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = RoundUp(begin, kHugePage);
    const std::uintptr_t end = begin + length + kHugePage;
    if (aligned != begin) {
        munmap(mapped, aligned - begin);
    }
    if (end != aligned + length) {
        munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    }
    // Where huge pages are off or unknown this fails or does nothing, and the stretch has
    // ordinary pages, no dearer than malloc's.
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    // What was left of an earlier stretch is given up; its untouched pages cost nothing.
    Next = reinterpret_cast<char*>(aligned);
    Room = length;
    Stretch = Pages::ToProbe;
}

void PageArena::HaveReady(char* chunk, std::size_t bytes) {
    if (Stretch != Pages::ToProbe && Stretch != Pages::Populated) {
        return;
    }
    // The pages the chunk lies on; the first may be had already, with the chunk before.
    const auto begin = reinterpret_cast<std::uintptr_t>(chunk) / kPage * kPage;
    const auto after = RoundUp(reinterpret_cast<std::uintptr_t>(chunk) + bytes, kPage);
    // Kernels before 5.14 know no populating: their pages are faulted, as malloc's would be.
    if (madvise(reinterpret_cast<void*>(begin), after - begin, MADV_POPULATE_WRITE) != 0) {
        Stretch = Pages::Faulted;
        return;
    }
    if (Stretch == Pages::ToProbe) {
        // The stretch's first chunk starts a huge page; if it got one, the page after the chunk
        // is there already.
        unsigned char resident = 0;
        const bool huge = after % kHugePage != 0 && mincore(reinterpret_cast<void*>(after), kPage, &resident) == 0 &&
                          (resident & 1) != 0;
        Stretch = huge ? Pages::Huge : Pages::Populated;
    }
}

} // namespace PelorinParser
