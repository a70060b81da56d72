/*
 * Converts each benchmark that has a reference translation and compares the two as parsed
 * commands. Every mismatch or failed conversion is collected by file name first, and only then
 * checked against kExpectedDifferences in both directions. The second test pins down what the
 * comparison ignores and what it must notice.
 */
#include "Convert.h"
#include "PelorinParserException.h"
#include "SExpr.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace PelorinParser;
namespace fs = std::filesystem;

namespace {

// Where our translation differs from the organisers' on purpose, and why.
const std::map<std::string, std::string> kExpectedDifferences = {
    {"General_Track/General_plus10.sl",
     "a function without arguments is applied as fb, not (fb): cvc5 refuses the organisers' (fb)"},
};

std::string ReadFile(const fs::path& path) {
    // Binary mode keeps the bytes as stored. A file that cannot be opened reads as empty text, so
    // its first command shows up as a difference.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The commands one per line, each in a canonical spacing; comments are gone.
std::string Canonical(const std::string& text) {
    std::string canonical;
    for (const SExpr::Ptr& expr : ReadSExprs(text, 100000)) {
        canonical += ToText(*expr) + "\n";
    }
    return canonical;
}

/// The first command that differs, or empty when both texts hold the same tokens.
std::string FirstDifference(const std::string& ours, const std::string& theirs) {
    const std::vector<SExpr::Ptr> a = ReadSExprs(ours, 100000);
    const std::vector<SExpr::Ptr> b = ReadSExprs(theirs, 100000);
    // Runs to the end of the longer list, so a command missing at the end of either text is
    // reported against "(nothing)".
    for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
        const std::string left = i < a.size() ? ToText(*a[i]) : "(nothing)";
        const std::string right = i < b.size() ? ToText(*b[i]) : "(nothing)";
        if (left != right) {
            return "ours:   " + left + "\ntheirs: " + right;
        }
    }
    return "";
}

TEST(ReferenceTest, ConvertedFilesHoldTheOrganisersTokens) {
    const fs::path shared(PELORIN_SHARED_DIR);
    const fs::path reference = shared / "v2-reference";
    // The reference files are optional: without the directory the test is skipped, not failed.
    if (!fs::is_directory(reference)) {
        GTEST_SKIP() << reference << " is absent";
    }
    size_t compared = 0;
    std::map<std::string, std::string> differences;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(reference)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".sl") {
            continue;
        }
        // The relative path finds the matching source under corpus and is also the key in both
        // difference maps.
        const std::string relative = fs::relative(entry.path(), reference).string();
        std::string converted;
        try {
            converted = ConvertedText((shared / "corpus" / relative).string());
        } catch (const std::exception& e) {
            // Recording the failure lets the remaining files run. The file is not counted as
            // compared, so it also upsets the total below.
            differences[relative] = std::string("not converted: ") + e.what();
            continue;
        }
        ++compared;
        const std::string difference = FirstDifference(converted, ReadFile(entry.path()));
        if (!difference.empty()) {
            differences[relative] = difference;
        }
    }
    // Guards against an incomplete reference directory, which would otherwise pass with few or no
    // files compared.
    EXPECT_EQ(compared, 520u);
    for (const auto& [file, difference] : differences) {
        EXPECT_EQ(kExpectedDifferences.count(file), 1u) << file << "\n" << difference;
    }
    // The reverse check keeps the list current: an entry whose file no longer differs fails the
    // test.
    for (const auto& [file, reason] : kExpectedDifferences) {
        EXPECT_EQ(differences.count(file), 1u) << file << " now equals the reference; drop it from the list";
    }
}

// Tokens, not layout: the comparison above must see through spacing and comments.
TEST(ReferenceTest, CanonicalFormIgnoresLayoutAndComments) {
    // Both sides reduce to the lines (a (b c)) and (d).
    EXPECT_EQ(Canonical("; c\n(a  (b\n c))\t(d)"), Canonical("(a (b c)) ; x\n(d)"));
    EXPECT_NE(Canonical("(a (b c))"), Canonical("(a b c)"));
    // This distinction is the very one listed in kExpectedDifferences, so it must not be lost.
    EXPECT_NE(Canonical("(f)"), Canonical("f"));
}

} // namespace
