#include "Name.h"
#include "ShortText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace PelorinTest {
namespace {

using PelorinParser::Name;

// Names are equal exactly when their texts are, however they were made, also for texts that
// share the first, middle and last words and differ only in between.
TEST(NameTest, EqualExactlyWhenTheTextsAre) {
    const std::string prefix = "a_shared_prefix_";
    const std::string suffix = "_and_a_shared_suffix";
    const std::vector<std::string> texts = {
        "x", "y", "xy", "yx", "abc", "abd", "abcdefg", "abcdefh", "abcdefgh", "abcdefgi",
        prefix + "0" + "_middle_middle_" + "0" + suffix,
        prefix + "0" + "_middle_middle_" + "1" + suffix,
        prefix + "1" + "_middle_middle_" + "0" + suffix,
        std::string("with\0zero", 9),
        std::string("with\0zerp", 9),
        std::string(1, '\0'),
        "\xff",
        "\x80",
    };
    for (const std::string& a : texts) {
        SCOPED_TRACE(a);
        const Name fromString(a);
        const Name fromView(std::string_view(a.data(), a.size()));
        EXPECT_EQ(fromString.Handle(), fromView.Handle());
        EXPECT_EQ(fromString.str(), a);
        EXPECT_EQ(fromString.ShortHash(), PelorinParser::ShortText::Hash(a.data(), a.size()));
        EXPECT_EQ(fromString.FullHash(), PelorinParser::ShortText::HashAll(a.data(), a.size()));
        for (const std::string& b : texts) {
            EXPECT_EQ(Name(a) == Name(b), a == b) << b;
        }
    }
    EXPECT_EQ(Name().Handle(), Name("").Handle());
    EXPECT_TRUE(Name("").empty());
}

// The table tells texts apart by a few words of each; a text that differs from another of its
// length in one byte only, at any position, is another name, and the same text again is the
// same name, at every length up to well beyond the longest that the words hold whole.
TEST(NameTest, OneByteApartAtAnyPositionIsAnotherName) {
    for (size_t length = 1; length <= 40; ++length) {
        std::string base;
        for (size_t i = 0; i < length; ++i) {
            base += static_cast<char>('a' + i % 26);
        }
        const Name original(base);
        std::unordered_set<const Name::Record*> handles = {original.Handle()};
        for (size_t at = 0; at < length; ++at) {
            std::string changed = base;
            changed[at] = '_';
            const Name name(changed);
            ASSERT_EQ(name.str(), changed);
            ASSERT_TRUE(handles.insert(name.Handle()).second) << changed;
            ASSERT_EQ(Name(std::string(changed)).Handle(), name.Handle()) << changed;
        }
        ASSERT_EQ(Name(base + "").Handle(), original.Handle()) << base;
        ASSERT_NE(Name(base + "a").Handle(), original.Handle()) << base;
    }
}

// Many names grow the table several times; every name made before still reads as written and
// stays apart from the others, and a name outlives the text it was made from.
TEST(NameTest, NamesOutliveTheirTextAndTheTableGrowing) {
    std::vector<Name> names;
    for (int i = 0; i < 5000; ++i) {
        std::string text = "grown_name_" + std::to_string(i) + "_of_some_length";
        names.emplace_back(text);
        text.assign(text.size(), '#');
    }
    std::unordered_set<const Name::Record*> handles;
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(names[i].str(), "grown_name_" + std::to_string(i) + "_of_some_length");
        ASSERT_EQ(Name(names[i].str()), names[i]);
        handles.insert(names[i].Handle());
    }
    EXPECT_EQ(handles.size(), names.size());
}

TEST(NameTest, ReadsAsItsText) {
    const Name name("f_338-17");
    std::ostringstream printed;
    printed << name;
    EXPECT_EQ(printed.str(), "f_338-17");
    EXPECT_EQ("(" + name + ")", "(f_338-17)");
    EXPECT_EQ(name + '!', "f_338-17!");
    EXPECT_TRUE(name == "f_338-17");
    EXPECT_TRUE(name != std::string("f_338-18"));
    EXPECT_TRUE(Name("a") < Name("b"));
    EXPECT_EQ(std::hash<Name>()(name), static_cast<size_t>(name.FullHash()));
}

} // namespace
} // namespace PelorinTest
