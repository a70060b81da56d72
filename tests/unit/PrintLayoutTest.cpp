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

// The writer holds text back; pieces that cross its buffer, or are longer than all of it, must
// still reach the stream whole and in order.
TEST(RawWriterTest, TextOfEveryLengthArrivesInOrder) {
    std::ostringstream out;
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
        }
        writer.Indent(0);
        writer.Indent(-2);
        writer.NewLine();
        expected += "\n";
    }
    EXPECT_EQ(out.str(), expected);
}

TEST(RawWriterTest, LineBreaksReachAnUnmarkedStreamAtOnce) {
    std::ostringstream plain, marked;
    KeepLinesBuffered(marked);
    RawWriter toPlain(plain), toMarked(marked);
    toPlain << "(check-synth)";
    toMarked << "(check-synth)";
    EXPECT_EQ(plain.str(), "");
    toPlain.NewLine();
    toMarked.NewLine();
    EXPECT_EQ(plain.str(), "(check-synth)\n");
    EXPECT_EQ(marked.str(), "") << "a marked stream waits for the end";
    toMarked.Drain();
    EXPECT_EQ(marked.str(), "(check-synth)\n");
}

TEST(RawWriterTest, AFailedWriteMarksTheStreamAndNothingFollows) {
    ShortBuffer buffer(4);
    std::ostream out(&buffer);
    {
        RawWriter writer(out);
        writer << "(set-logic LIA)";
        writer.NewLine();
        EXPECT_TRUE(out.bad());
        writer << "(check-synth)";
    }
    EXPECT_TRUE(out.bad());
    EXPECT_EQ(buffer.Taken, "(set");

    std::ostringstream failed;
    failed.setstate(std::ios_base::failbit);
    {
        RawWriter writer(failed);
        writer << std::string(40000, 'a') << "b";
    }
    EXPECT_EQ(failed.str(), "") << "a stream that has failed gets nothing";
}
