// The pelorin command's operator new and delete (src/SmallObjects.cpp), linked into this program
// alone as into the command.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Every way the standard library and the compiler hand a block back.
enum class Form { Single, SingleSized, Array, ArraySized, NoThrow };
constexpr Form kForms[] = {Form::Single, Form::SingleSized, Form::Array, Form::ArraySized, Form::NoThrow};

struct Block {
    unsigned char* Data;
    std::size_t Size;
    unsigned char Fill;
    Form How;
};

Block Make(std::size_t size, unsigned char fill, Form how) {
    void* data = nullptr;
    switch (how) {
    case Form::Single:
    case Form::SingleSized:
        data = ::operator new(size);
        break;
    case Form::Array:
    case Form::ArraySized:
        data = ::operator new[](size);
        break;
    case Form::NoThrow:
        data = ::operator new(size, std::nothrow);
        break;
    }
    std::memset(data, fill, size);
    return {static_cast<unsigned char*>(data), size, fill, how};
}

void Free(const Block& block) {
    switch (block.How) {
    case Form::Single:
        ::operator delete(block.Data);
        break;
    case Form::SingleSized:
        ::operator delete(block.Data, block.Size);
        break;
    case Form::Array:
        ::operator delete[](block.Data);
        break;
    case Form::ArraySized:
        ::operator delete[](block.Data, block.Size);
        break;
    case Form::NoThrow:
        ::operator delete(block.Data, std::nothrow);
        break;
    }
}

class Blocks {
public:
    ~Blocks() {
        for (const Block& block : Live) {
            Free(block);
        }
    }

    void MakeMore(int count) {
        // Sizes around every class boundary, past the largest class, and far past it.
        static const std::size_t kSizes[] = {0, 1, 8, 15, 16, 17, 31, 32, 33, 100, 240, 255, 256, 257, 1000, 70000};
        for (int i = 0; i < count; ++i, ++Made) {
            const std::size_t size = kSizes[Made % std::size(kSizes)];
            Live.push_back(Make(size, static_cast<unsigned char>(Made % 251 + 1), kForms[Made % std::size(kForms)]));
        }
    }

    void FreeEvery(int n) {
        std::vector<Block> kept;
        for (std::size_t i = 0; i < Live.size(); ++i) {
            if (i % static_cast<std::size_t>(n) == 0) {
                Free(Live[i]);
            } else {
                kept.push_back(Live[i]);
            }
        }
        Live.swap(kept);
    }

    void ExpectIntact() const {
        for (const Block& block : Live) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.Data) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u);
            for (std::size_t i = 0; i < block.Size; ++i) {
                if (block.Data[i] != block.Fill) {
                    ADD_FAILURE() << "a block of " << block.Size << " bytes lost byte " << i;
                    return;
                }
            }
        }
    }

private:
    std::vector<Block> Live;
    std::size_t Made = 0;
};

} // namespace

TEST(SmallObjectsTest, LiveBlocksOfEverySizeKeepTheirBytesWhateverFreedTheOthers) {
    // Enough blocks to fill several chunks, freed by every form and made again in turns: a block
    // that went back to the wrong size or a class that rounds down shows as a neighbour's bytes.
    Blocks blocks;
    blocks.MakeMore(4000);
    blocks.ExpectIntact();
    blocks.FreeEvery(3);
    blocks.MakeMore(3000);
    blocks.ExpectIntact();
    blocks.FreeEvery(2);
    blocks.MakeMore(5000);
    blocks.ExpectIntact();
}
