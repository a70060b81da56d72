#include "PrintLayout.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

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

// Names and literals go out with the space or parenthesis before them; every short length is
// copied its own way (some in blocks that write past the text's end), and each must arrive whole
// also where it crosses the end of what is held.
TEST(RawWriterTest, ShortTextsWithTheirLeadsArriveWhole) {
    for (bool marked : {true, false}) {
        for (size_t offset : {0, 1, 5, 11, 23}) {
            std::ostringstream out;
            if (marked) {
                KeepLinesBuffered(out);
            }
            std::string expected;
            {
                RawWriter writer(out);
                const std::string filler(16384 - 300 + offset, '.');
                writer << filler;
                expected += filler;
                for (size_t length = 0; length <= 40; ++length) {
                    std::string text;
                    for (size_t i = 0; i < length; ++i) {
                        text += static_cast<char>('a' + (i + length) % 26);
                    }
                    writer << text;
                    writer.Put(' ', text);
                    writer.Put(' ', '(', text);
                    expected += text + " " + text + " (" + text;
                    // The same through the room a printer holds itself.
                    char* end = writer.Limit();
                    char* pos = writer.Put(writer.At(), end, "(", text);
                    pos = writer.Put(pos, end, " ", text);
                    pos = writer.Put(pos, end, " (", text);
                    writer.Resume(writer.Put(pos, end, ')'));
                    expected += "(" + text + " " + text + " (" + text + ")";
                }
            }
            EXPECT_EQ(out.str(), expected) << (marked ? "marked" : "unmarked") << " offset " << offset;
        }
    }
}

/// Records the text it holds at each flush.
class FlushRecorder : public std::stringbuf {
public:
    std::vector<std::string> Flushed;

protected:
    int sync() override {
        Flushed.push_back(str());
        return 0;
    }
};

// A fixed text with line breaks reaches an unmarked stream as the same text written with NewLine
// would: flushed after each break, and only there.
TEST(RawWriterTest, AFixedTextFlushesAtEachLineBreakAsNewLineDoes) {
    for (bool marked : {false, true}) {
        FlushRecorder byLines, fixed;
        std::ostream byLinesOut(&byLines), fixedOut(&fixed);
        if (marked) {
            KeepLinesBuffered(byLinesOut);
            KeepLinesBuffered(fixedOut);
        }
        {
            RawWriter writer(byLinesOut);
            writer << "(constraint ";
            writer.NewLine();
            writer << "x";
            writer.NewLine();
            writer << ')';
            writer.NewLine();
            writer.NewLine();
            writer << "y";
        }
        {
            RawWriter writer(fixedOut);
            writer.PutLines("(constraint \n");
            writer << "x";
            writer.NewLine();
            writer.PutLines(")\n\ny");
        }
        EXPECT_EQ(fixed.str(), "(constraint \nx\n)\n\ny");
        EXPECT_EQ(fixed.str(), byLines.str());
        EXPECT_EQ(fixed.Flushed, byLines.Flushed) << (marked ? "marked" : "unmarked");
        EXPECT_EQ(fixed.Flushed.size(), marked ? 0u : 4u);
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
