#include "Clean.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

using namespace PelorinParser;

namespace {

using PelorinTest::ReadFile;

std::string TempPath(const std::string& name) {
    return testing::TempDir() + "clean_" + name;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string Cleaned(const std::string& input) {
    std::string in = TempPath("in"), out = TempPath("out");
    WriteFile(in, input);
    clean(in.c_str(), out.c_str());
    std::string result = ReadFile(out);
    std::remove(in.c_str());
    std::remove(out.c_str());
    return result;
}

TEST(CleanTest, DropsWhatTheCaptureAdded) {
    struct {
        const char* Name;
        std::string Input;
        std::string Output;
    } cases[] = {
        {"plain lines and one more newline", "sat\n(define-fun f () Int 1)\n\n", "sat\n(define-fun f () Int 1)\n\n\n"},
        {"time stamp prefix", "0.01/0.02\t(define-fun f () Int 1)\n", "(define-fun f () Int 1)\n\n"},
        {"only the first tab ends the prefix", "0.01/0.02\ta\tb\n", "a\tb\n\n"},
        {"line starting with a parenthesis keeps its tabs", "(a\tb)\n", "(a\tb)\n\n"},
        {"comment line keeps its tabs", ";; a\t(b c\n", ";; a\t(b c\n\n"},
        {"end marker in a comment line", "; EOF\tx\nb\n", "; EOF\tx\nb\n\n"},
        {"separator in a comment line", ";; ---------\n(set-logic LIA)\n", ";; ---------\n(set-logic LIA)\n\n"},
        {"separator ends the copying", "x\n-----\ny\n", "x\n\n"},
        {"separator inside a definition", "(define-fun f () Int\n0.1/0.1\t-------\n1)\n", "(define-fun f () Int\n\n"},
        {"end marker after the prefix", "a\n0.2/0.3\tEOF\nb\n", "a\n\n"},
        {"end marker in a parenthesised line", "(EOF)\nb\n", "\n"},
        {"end marker only in the prefix", "EOF\tx\n", "x\n\n"},
        {"runs of fewer dashes are no separator", "a----b\n-- --- ----\n--x--\n", "a----b\n-- --- ----\n--x--\n\n"},
        {"separator after shorter runs in its line", "(x---y-- -----)\nz\n", "\n"},
        {"separator of more dashes, late in a long line", std::string(5000, 'a') + "---------\nb\n", "\n"},
        {"end marker needs its three letters in a row", "(EO F)\n(EOOF)\n(E\nOF)\n", "(EO F)\n(EOOF)\n(E\nOF)\n\n"},
        {"end marker after a longer run of its letters", "(x)\n(EEOFF)\n", "(x)\n\n"},
        {"end marker in the last line, without newline", "(x)\n(y EOF", "(x)\n\n"},
        {"last line without newline", "a", "a\n"},
        {"empty input", "", "\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cleaned(c.Input), c.Output) << c.Name;
    }
}

TEST(CleanTest, SeparatorsAndEndMarkersAreFoundAtEveryOffset) {
    for (size_t offset = 0; offset < 12; ++offset) {
        const std::string before = "(x)\n" + std::string(offset, 'a');
        EXPECT_EQ(Cleaned(before + "-----\nb\n"), "(x)\n\n") << offset;
        EXPECT_EQ(Cleaned(before + "----\nb\n"), before + "----\nb\n\n") << offset;
        EXPECT_EQ(Cleaned(before + "EOF\nb\n"), "(x)\n\n") << offset;
        EXPECT_EQ(Cleaned(before + "EO\nb\n"), before + "EO\nb\n\n") << offset;
    }
    // Past the length of a block of bytes searched at once, after a name full of single dashes
    // and before a long line: every offset within a block and across its end.
    const std::string after = "b\n" + std::string(100, 'c') + "\n";
    for (size_t offset = 0; offset < 100; ++offset) {
        std::string before = "(x)\n";
        for (size_t i = 0; i < offset; ++i) {
            before += i % 2 == 0 ? 'a' : '-';
        }
        if (before.back() == '-') {
            before.back() = 'a'; // the dashes that follow are all the run
        }
        EXPECT_EQ(Cleaned(before + "-----\n" + after), "(x)\n\n") << offset;
        EXPECT_EQ(Cleaned(before + "----\n" + after), before + "----\n" + after + "\n") << offset;
    }
}

TEST(CleanTest, LongLinesAreCleanedWhole) {
    // Far past any fixed line buffer, with a tab late in the line: only the first tab of a
    // line may end a prefix, and a parenthesised line keeps every tab.
    std::string body(100000, 'x');
    EXPECT_EQ(Cleaned("1.0/1.0\t" + body + "\tend\n"), body + "\tend\n\n");
    EXPECT_EQ(Cleaned("(" + body + "\tend)\n"), "(" + body + "\tend)\n\n");
}

TEST(CleanTest, LargeFilesAreCleanedLineByLine) {
    // Past the size read in one go (1 MB), so lines end up across the blocks that are read.
    std::string input, expected;
    for (int i = 0; input.size() < (1u << 20) + (1u << 16); ++i) {
        const std::string line = "(constraint (= (f #x" + std::to_string(i) + ") \t#x" + std::to_string(7 * i) + "))\n";
        switch (i % 3) {
        case 0:
            input += line;
            expected += line;
            break;
        case 1:
            input += "0.0" + std::to_string(i) + "/1.0\t" + line;
            expected += line;
            break;
        default:
            input += "; ----- EOF " + std::to_string(i) + "\n";
            expected += "; ----- EOF " + std::to_string(i) + "\n";
        }
    }
    EXPECT_EQ(Cleaned(input), expected + "\n");
    EXPECT_EQ(Cleaned(input + "1.0/1.0\tsat -----\n" + input), expected + "\n");
    EXPECT_EQ(Cleaned(input + "1.0/1.0\tEOF\n" + input), expected + "\n");
}

TEST(CleanTest, FilesThatCannotBeOpenedReadOrWrittenRaiseTheirMessages) {
    std::string present = TempPath("present"), large = TempPath("large"), out = TempPath("never");
    WriteFile(present, "a\n");
    // Past the output's buffer, so that the write fails before the file is closed.
    WriteFile(large, std::string(1 << 20, 'x') + "\n");
    const std::string dir = testing::TempDir(); // opens for reading on this platform
    const struct {
        const char* Name;
        std::string Input;
        std::string Output;
        const char* Message;
        bool OutputCreated;
    } cases[] = {
        {"missing input", TempPath("missing"), out, "can not open file\n", false},
        {"input is a directory", dir, out, "can not open file\n", false},
        {"output is a directory", present, dir, "can not open output file\n", false},
        // Reading a process's memory at offset 0 fails with an I/O error.
        {"read error", "/proc/self/mem", out, "can not read file\n", true},
        {"disk full when closed", present, "/dev/full", "can not write output file\n", false},
        {"disk full while copying", large, "/dev/full", "can not write output file\n", false},
    };
    for (const auto& c : cases) {
        std::remove(out.c_str());
        try {
            clean(c.Input.c_str(), c.Output.c_str());
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.Message) << c.Name;
        }
        EXPECT_EQ(Exists(out), c.OutputCreated) << c.Name;
    }
    std::remove(present.c_str());
    std::remove(large.c_str());
    std::remove(out.c_str());
}

// An existing file is written where it is, as a plain open for writing does, and holds just the
// new text afterwards, however much longer the old one was; a file cleaned into itself is emptied
// first, as such an open empties it, and so reads as an empty file.
TEST(CleanTest, AnExistingFileHoldsJustTheNewText) {
    const std::string in = TempPath("over_in"), out = TempPath("over_out"), other = TempPath("other_name");
    const std::string answer = "0.01/0.02\t(define-fun f () Int 1)\n";
    WriteFile(in, answer);
    WriteFile(out, std::string(100000, 'o') + "\n");
    chmod(out.c_str(), 0640);
    std::remove(other.c_str());
    ASSERT_EQ(link(out.c_str(), other.c_str()), 0);
    clean(in.c_str(), out.c_str());
    EXPECT_EQ(ReadFile(out), Cleaned(answer));
    EXPECT_EQ(ReadFile(other), Cleaned(answer)) << "the same file under another name";
    struct stat info;
    ASSERT_EQ(stat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    WriteFile(out, std::string(100000, 'o') + "\n");
    EXPECT_THROW(clean("/proc/self/mem", out.c_str()), std::runtime_error);
    EXPECT_EQ(ReadFile(out), "") << "a failed copy leaves what it wrote, nothing of the old text";

    WriteFile(out, answer);
    clean(out.c_str(), out.c_str());
    EXPECT_EQ(ReadFile(out), Cleaned(""));
    for (const std::string& path : {in, out, other}) {
        std::remove(path.c_str());
    }
}

} // namespace
