#include "PrintLayout.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>

using namespace PelorinParser;

namespace {

/// Takes the first Room characters, then refuses every write, as a full disk does.
class ShortBuffer : public std::streambuf {
public:
    explicit ShortBuffer(size_t room) : Room(room) {}
    std::string Taken;

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()) || Taken.size() >= Room) {
            return traits_type::eof();
        }
        Taken += traits_type::to_char_type(c);
        return c;
    }

private:
    size_t Room;
};

} // namespace

// A marked stream's text is held back; pieces that cross the held text's end, or are longer
// than all it can hold, must still reach the stream whole and in order.
TEST(RawWriterTest, TextOfEveryLengthArrivesInOrder) {
    for (bool marked : {true, false}) {
        std::ostringstream out;
        if (marked) {
            KeepLinesBuffered(out);
        }
        std::string expected;
        {
            RawWriter writer(out);
            const size_t lengths[] = {1, 7, 16383, 1, 16384, 16385, 3, 40000, 0, 2};
            char letter = 'a';
            for (size_t length : lengths) {
                const std::string piece(length, letter++);
                writer << piece;
                expected += piece;
                writer.Indent(length % 2 == 0 ? 5000 : 3);
                expected += std::string(length % 2 == 0 ? 20000 : 12, ' ');
                writer << 'x' << static_cast<uint32_t>(length);
                expected += "x" + std::to_string(length);
                writer.NewLine();
                expected += "\n";
            }
            writer.Indent(0);
            writer.Indent(-2);
        }
        EXPECT_EQ(out.str(), expected) << (marked ? "marked" : "unmarked");
    }
}

TEST(RawWriterTest, OnlyAMarkedStreamWaitsForTheText) {
    std::ostringstream plain, marked;
    KeepLinesBuffered(marked);
    RawWriter toPlain(plain), toMarked(marked);
    for (RawWriter* writer : {&toPlain, &toMarked}) {
        *writer << "(check-synth)";
        writer->NewLine();
        *writer << ' ';
    }
    EXPECT_EQ(plain.str(), "(check-synth)\n ");
    EXPECT_EQ(marked.str(), "") << "a marked stream waits for the end";
    toMarked.Drain();
    EXPECT_EQ(marked.str(), "(check-synth)\n ");
}

TEST(RawWriterTest, AFailedWriteMarksTheStreamAndNothingFollows) {
    for (bool marked : {true, false}) {
        ShortBuffer buffer(4);
        std::ostream out(&buffer);
        if (marked) {
            KeepLinesBuffered(out);
        }
        {
            RawWriter writer(out);
            writer << "(set-logic LIA)";
            writer.NewLine();
            writer.Drain();
            EXPECT_TRUE(out.bad());
            writer << "(check-synth)" << 'x';
            writer.NewLine();
        }
        EXPECT_TRUE(out.bad());
        EXPECT_EQ(buffer.Taken, "(set") << (marked ? "marked" : "unmarked");

        std::ostringstream failed;
        if (marked) {
            KeepLinesBuffered(failed);
        }
        failed.setstate(std::ios_base::failbit);
        {
            RawWriter writer(failed);
            writer << std::string(40000, 'a') << "b" << 'c';
        }
        EXPECT_EQ(failed.str(), "") << "a stream that has failed gets nothing";
    }
}
