#include "Clean.h"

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

std::string TempPath(const std::string& name) {
    return testing::TempDir() + "clean_" + name;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
        {"end marker in a comment line", "; EOF\tx\nb\n", "\n"},
        {"separator ends the copying", "x\n-----\ny\n", "x\n\n"},
        {"separator inside a definition", "(define-fun f () Int\n0.1/0.1\t-------\n1)\n", "(define-fun f () Int\n\n"},
        {"end marker after the prefix", "a\n0.2/0.3\tEOF\nb\n", "a\n\n"},
        {"end marker in a parenthesised line", "(EOF)\nb\n", "\n"},
        {"end marker only in the prefix", "EOF\tx\n", "x\n\n"},
        {"last line without newline", "a", "a\n"},
        {"empty input", "", "\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cleaned(c.Input), c.Output) << c.Name;
    }
}

TEST(CleanTest, LongLinesAreCleanedWhole) {
    // Far past any fixed line buffer, with a tab late in the line: only the first tab of a
    // line may end a prefix, and a parenthesised line keeps every tab.
    std::string body(100000, 'x');
    EXPECT_EQ(Cleaned("1.0/1.0\t" + body + "\tend\n"), body + "\tend\n\n");
    EXPECT_EQ(Cleaned("(" + body + "\tend)\n"), "(" + body + "\tend)\n\n");
}

TEST(CleanTest, FilesThatCannotBeOpenedRaiseTheirMessages) {
    std::string missing = TempPath("missing"), out = TempPath("never");
    std::remove(out.c_str());
    try {
        clean(missing.c_str(), out.c_str());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "can not open file\n");
    }
    EXPECT_FALSE(Exists(out));

    // A directory opens for reading on this platform but is no file to clean.
    try {
        clean(testing::TempDir().c_str(), out.c_str());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "can not open file\n");
    }
    EXPECT_FALSE(Exists(out));

    std::string in = TempPath("present");
    WriteFile(in, "a\n");
    try {
        clean(in.c_str(), testing::TempDir().c_str()); // a directory
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "can not open output file\n");
    }
    std::remove(in.c_str());
}

} // namespace
