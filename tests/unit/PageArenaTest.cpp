#include "ParseSupport.h"

#include "PageArena.h"
#include "Term.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/prctl.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Sanitizer builds keep every node and text on the global heap, and the arena never hands its
// chunks back, by design; so it is tested where it is used.
#ifndef PELORIN_SANITIZE
namespace PelorinTest {
namespace {

using PelorinParser::PageArena;

/// Whether the kernel can give huge pages at all (in any mode, "never" included).
bool KernelHasHugePages() { return std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled").good(); }

/// The VmFlags of the mapping that holds the address ("hg": advised to use huge pages).
std::string VmFlagsOf(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t begin = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> begin >> dash >> end && dash == '-') {
            inside = begin <= at && at < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line.substr(8) + " ";
        }
    }
    return "";
}

bool AdvisedHuge(const void* address) { return VmFlagsOf(address).find(" hg ") != std::string::npos; }

/// Whether the page that holds the address is there, without touching it.
bool Resident(const void* address) {
    const auto page = reinterpret_cast<std::uintptr_t>(address) / 4096 * 4096;
    unsigned char state = 0;
    return mincore(reinterpret_cast<void*>(page), 4096, &state) == 0 && (state & 1) != 0;
}

/// Huge pages off for this process while it lives, as on a machine where they are "never".
class HugePagesOff {
public:
    HugePagesOff() : Done(prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) == 0) {}
    ~HugePagesOff() {
        if (Done) {
            prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
        }
    }
    HugePagesOff(const HugePagesOff&) = delete;
    HugePagesOff& operator=(const HugePagesOff&) = delete;

    const bool Done;
};

TEST(PageArenaTest, ChunksAreAlignedApartAndKeepTheirBytes) {
    // Before and after a stretch of huge pages, and larger than what is left of it.
    PageArena arena;
    struct Chunk {
        unsigned char* Data;
        std::size_t Size;
    };
    std::vector<Chunk> chunks;
    auto take = [&](std::size_t size) {
        auto* data = static_cast<unsigned char*>(arena.Take(size));
        std::memset(data, static_cast<int>(chunks.size() % 250 + 1), size);
        chunks.push_back({data, size});
    };
    for (std::size_t size : {1, 15, 16, 17, 4096, 65536}) {
        take(size);
    }
    arena.ExpectInput(PageArena::kLeastWorthAHugePage);
    for (std::size_t size : {1, 33, 4096, 65536}) {
        take(size);
    }
    take(arena.RoomLeft() + 1);
    take(24);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(chunks[i].Data) % 16, 0u) << "chunk " << i;
        const auto fill = static_cast<unsigned char>(i % 250 + 1);
        for (std::size_t b = 0; b < chunks[i].Size; ++b) {
            if (chunks[i].Data[b] != fill) {
                ADD_FAILURE() << "chunk " << i << " of " << chunks[i].Size << " bytes lost byte " << b;
                break;
            }
        }
    }
}

TEST(PageArenaTest, OnlyALargeInputGetsAStretchAndOnlyOnce) {
    PageArena arena;
    const std::size_t small = PageArena::kLeastWorthAHugePage / PageArena::kBytesPerInputByte - 1;
    arena.ExpectInput(small);
    EXPECT_EQ(arena.RoomLeft(), 0u) << "a small input keeps the ordinary heap";

    const std::size_t large = 300 * 1024;
    arena.ExpectInput(large);
    const std::size_t room = arena.RoomLeft();
    EXPECT_GE(room, large * PageArena::kBytesPerInputByte);
    EXPECT_EQ(room % PageArena::kHugePage, 0u);
    void* first = arena.Take(64 * 1024);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % PageArena::kHugePage, 0u);
    if (KernelHasHugePages()) {
        EXPECT_TRUE(AdvisedHuge(first)) << VmFlagsOf(first);
    }

    // The next file of the same size reuses what the first freed: no second stretch.
    arena.ExpectInput(large);
    EXPECT_EQ(arena.RoomLeft(), room - 64 * 1024);
    void* next = arena.Take(16);
    EXPECT_EQ(static_cast<char*>(next), static_cast<char*>(first) + 64 * 1024);

    // Past the stretch, chunks come from the heap, and what is left still serves smaller ones.
    void* beyond = arena.Take(room);
    EXPECT_EQ(arena.RoomLeft(), room - 64 * 1024 - 16);
    std::free(beyond);
    EXPECT_EQ(static_cast<char*>(arena.Take(16)), static_cast<char*>(next) + 16);
}

TEST(PageArenaTest, WithoutHugePagesEachChunkOfTheStretchIsPopulatedAsItIsTaken) {
    const HugePagesOff off;
    if (!off.Done) {
        GTEST_SKIP() << "huge pages cannot be turned off for this process";
    }
    PageArena arena;
    arena.ExpectInput(300 * 1024);
    arena.Take(64 * 1024);
    if (arena.StretchPages() == PageArena::Pages::Faulted) {
        GTEST_SKIP() << "this kernel cannot populate pages";
    }
    ASSERT_EQ(arena.StretchPages(), PageArena::Pages::Populated);
    // A chunk that ends inside a page, then one that starts inside it: the pages they lie on,
    // and none after.
    const auto* whole = static_cast<char*>(arena.Take(64 * 1024 + 16));
    const auto* inside = static_cast<char*>(arena.Take(8192));
    for (const char* at = whole; at < inside + 8192; at += 4096) {
        EXPECT_TRUE(Resident(at)) << "page " << (at - whole) / 4096;
    }
    EXPECT_TRUE(Resident(inside + 8191));
    EXPECT_FALSE(Resident(inside + 8192 + 4096));
}

// The rest of a huge page is lent only where it is there already, and comes back only when
// nothing was taken after it: a later chunk must never be handed out twice.
TEST(PageArenaTest, TheRestOfAHugePageIsLentOnlyWhereItIsThereAndComesBackOnlyIfLast) {
    PageArena arena;
    EXPECT_EQ(arena.TakeRestOfHugePage(4096).Data, nullptr) << "no stretch";
    arena.ExpectInput(300 * 1024);
    auto* first = static_cast<char*>(arena.Take(64 * 1024));
    first[0] = 1;
    if (arena.StretchPages() != PageArena::Pages::Huge) {
        EXPECT_EQ(arena.TakeRestOfHugePage(4096).Data, nullptr) << "ordinary pages are not lent";
        return;
    }
    const std::size_t room = arena.RoomLeft();
    EXPECT_EQ(arena.TakeRestOfHugePage(PageArena::kHugePage).Data, nullptr) << "less than the least is left";
    const PageArena::Span span = arena.TakeRestOfHugePage(4096);
    ASSERT_EQ(span.Data, first + 64 * 1024);
    EXPECT_EQ(span.Size, PageArena::kHugePage - 64 * 1024) << "up to the end of the page, not of the stretch";
    EXPECT_TRUE(Resident(span.Data + span.Size - 1));
    EXPECT_EQ(arena.RoomLeft(), room - span.Size);
    arena.GiveBack(span);
    EXPECT_EQ(arena.RoomLeft(), room);
    EXPECT_EQ(arena.Take(16), span.Data) << "what came back is taken again";

    const PageArena::Span second = arena.TakeRestOfHugePage(4096);
    ASSERT_NE(second.Data, nullptr);
    char* after = static_cast<char*>(arena.Take(16));
    EXPECT_EQ(after, second.Data + second.Size);
    arena.GiveBack(second);
    EXPECT_EQ(static_cast<char*>(arena.Take(16)), after + 16) << "a span taken before a chunk stays taken";
}

using PageArenaFacadeTest = FreshRegistryTest;

TEST_F(PageArenaFacadeTest, ALargeFileIsReadIntoHugePagesWithItsTextsIntact) {
    // Some 400 KB, so that its tree needs more than any file parsed before it in this process.
    constexpr int kConstraints = 15000;
    std::string text = "(set-logic LIA)\n";
    for (int i = 0; i < kConstraints; ++i) {
        text += "(declare-var x_long_name_" + std::to_string(i) + " Int)\n";
    }
    for (int i = 0; i < kConstraints; ++i) {
        text += "(constraint (= x_long_name_" + std::to_string(i) + " " + std::to_string(i) + "))\n";
    }
    TempFile file(text);

    PelorinParser::PelorinParser facade;
    facade(file.Path, false);
    const auto& cmds = facade.GetProgram()->Cmds;
    ASSERT_EQ(cmds.size(), 1u + 2u * kConstraints);
    if (KernelHasHugePages()) {
        EXPECT_TRUE(AdvisedHuge(cmds.back().get())) << VmFlagsOf(cmds.back().get());
    }
    // Every name and literal still reads as written: the texts share one block sized from the file.
    for (int i = 0; i < kConstraints; ++i) {
        const auto* constraint = static_cast<const PelorinParser::ConstraintCmd*>(cmds[1 + kConstraints + i].get());
        const auto* equation = static_cast<const PelorinParser::FunTerm*>(constraint->TheTerm.get());
        const auto* name = static_cast<const PelorinParser::SymbolTerm*>(equation->Args[0].get());
        const auto* value = static_cast<const PelorinParser::LiteralTerm*>(equation->Args[1].get());
        ASSERT_EQ(name->TheSymbol, "x_long_name_" + std::to_string(i));
        ASSERT_EQ(value->TheLiteral->LiteralString, std::to_string(i));
    }
}

} // namespace
} // namespace PelorinTest
#endif
