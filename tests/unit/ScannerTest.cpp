#include "FrontEndInput.h"
#include "Parser.hpp"
#include "PelorinParserException.h"
#include "Scanner.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using namespace PelorinParser;

namespace {

using Token = yytokentype;

struct Scanned {
    int Kind;
    std::string Text; // yytext of the token
    int64_t Line;
    int64_t Col;
};

bool operator==(const Scanned& a, const Scanned& b) {
    return a.Kind == b.Kind && a.Text == b.Text && a.Line == b.Line && a.Col == b.Col;
}

/// Every token of yyin up to and including the end token.
std::vector<Scanned> ScanAll() {
    std::vector<Scanned> tokens;
    int kind;
    do {
        kind = NextToken();
        tokens.push_back({kind, std::string(ScannedText()), yylinenum, yycolnum});
    } while (kind != Token::TK_END && tokens.size() < 100000);
    return tokens;
}

/// The same from a pipe, which the scanner reads piece by piece, where it reads a file whole.
std::vector<Scanned> ScanAllFromAPipe(const std::string& input) {
    int ends[2];
    if (pipe(ends) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    std::thread writer([&input, end = ends[1]] {
        for (size_t done = 0; done < input.size();) {
            const ssize_t written = write(end, input.data() + done, input.size() - done);
            if (written <= 0) {
                break;
            }
            done += static_cast<size_t>(written);
        }
        close(end);
    });
    FILE* file = fdopen(ends[0], "r");
    yyin = file;
    ResetScanner();
    std::vector<Scanned> tokens = ScanAll();
    writer.join();
    yyin = nullptr;
    std::fclose(file);
    return tokens;
}

/// Every token of input up to and including the end token, the same whether read whole or not.
std::vector<Scanned> Tokenise(const std::string& input) {
    const std::vector<Scanned> fromAPipe = ScanAllFromAPipe(input);
    PelorinTest::ScannerInputOf scannerInput(input);
    std::vector<Scanned> tokens = ScanAll();
    EXPECT_TRUE(tokens == fromAPipe) << "read whole and from a pipe differ";
    return tokens;
}

struct Expected {
    int Kind;
    std::string Text;
};

/// Every token of the input with its text (and, for a Scanned, its place), then the end token.
template <typename Each>
void ExpectTokens(const std::string& input, const std::vector<Each>& expected) {
    SCOPED_TRACE("input: " + input);
    std::vector<Scanned> tokens = Tokenise(input);
    ASSERT_EQ(tokens.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(tokens[i].Kind, expected[i].Kind) << "token " << i;
        EXPECT_EQ(tokens[i].Text, expected[i].Text) << "token " << i;
        if constexpr (std::is_same_v<Each, Scanned>) {
            EXPECT_EQ(tokens[i].Line, expected[i].Line) << "token " << i;
            EXPECT_EQ(tokens[i].Col, expected[i].Col) << "token " << i;
        }
    }
    EXPECT_EQ(tokens.back().Kind, Token::TK_END);
}

// For lists written in braces, which a template cannot take.
void ExpectTokens(const std::string& input, const std::vector<Expected>& expected) {
    ExpectTokens<Expected>(input, expected);
}

TEST(ScannerTest, KeywordsWinOverSymbolsOnlyAsWholeTokens) {
    const Expected keywords[] = {
        {Token::TK_DEFINE_SORT, "define-sort"},
        {Token::TK_DEFINE_FUN, "define-fun"},
        {Token::TK_DECLARE_FUN, "declare-fun"},
        {Token::TK_SET_OPTIONS, "set-options"},
        {Token::TK_CHECK_SYNTH, "check-synth"},
        {Token::TK_DECLARE_VAR, "declare-var"},
        {Token::TK_DECLARE_PRIMED_VAR, "declare-primed-var"},
        {Token::TK_SYNTH_FUN, "synth-fun"},
        {Token::TK_SYNTH_INV, "synth-inv"},
        {Token::TK_SET_LOGIC, "set-logic"},
        {Token::TK_CONSTRAINT, "constraint"},
        {Token::TK_INV_CONSTRAINT, "inv-constraint"},
        {Token::TK_UNDERSCORE, "_"},
        {Token::TK_BITVEC, "BitVec"},
        {Token::TK_ARRAY, "Array"},
        {Token::TK_INT, "Int"},
        {Token::TK_STRING, "String"},
        {Token::TK_BOOL, "Bool"},
        {Token::TK_ENUM, "Enum"},
        {Token::TK_REAL, "Real"},
        {Token::TK_CONSTANT, "Constant"},
        {Token::TK_VARIABLE, "Variable"},
        {Token::TK_INPUT_VARIABLE, "InputVariable"},
        {Token::TK_LOCAL_VARIABLE, "LocalVariable"},
        {Token::TK_LET, "let"},
        {Token::TK_BOOL_LITERAL, "true"},
        {Token::TK_BOOL_LITERAL, "false"},
    };
    for (const Expected& keyword : keywords) {
        ExpectTokens(keyword.Text, {keyword});
        ExpectTokens(keyword.Text + "x", {{Token::TK_SYMBOL, keyword.Text + "x"}});
        ExpectTokens(keyword.Text + "-2", {{Token::TK_SYMBOL, keyword.Text + "-2"}});
    }
    ExpectTokens("int True _x", {{Token::TK_SYMBOL, "int"}, {Token::TK_SYMBOL, "True"}, {Token::TK_SYMBOL, "_x"}});
    ExpectTokens("(let)", {{Token::TK_LPAREN, "("}, {Token::TK_LET, "let"}, {Token::TK_RPAREN, ")"}});
}

TEST(ScannerTest, TextTokensCarryExactlyTheirCharacters) {
    // The value handed to the parser is the token's own text, prefixes and quotes included.
    const char* const inputs[] = {"true", "-5", "\"a b\"", "-5.25", "#x1aF", "<=>"};
    for (const char* input : inputs) {
        Tokenise(input);
        EXPECT_EQ(TokenText(), input);
    }
    // Tokens without a value leave the last one untouched.
    Tokenise("abc ( ) Int");
    EXPECT_EQ(TokenText(), "abc");
}

TEST(ScannerTest, TokensOfEveryLengthEndWhereTheirCharactersDo) {
    // Names, strings, numerals and bit vectors of two to forty-one characters (runs of letters
    // and digits are looked at sixteen bytes at a time), each followed by a token that begins at
    // once, or by the end of the input; and names and strings whose run of such bytes is broken,
    // anywhere, by a byte that belongs to them but is none of those.
    for (size_t n = 1; n <= 40; ++n) {
        SCOPED_TRACE(n);
        for (size_t at = 0; at < n; at += 7) {
            std::string symbol = "x" + std::string(n, 'a');
            symbol[at + 1] = '<';
            ExpectTokens(symbol + ")", {{Token::TK_SYMBOL, symbol}, {Token::TK_RPAREN, ")"}});
            std::string string = "\"" + std::string(n, '9') + "\"";
            string[at + 1] = '(';
            ExpectTokens(string + " ", {{Token::TK_STRING_LITERAL, string}});
        }
        const std::string symbol = "x" + std::string(n, 'y');
        ExpectTokens(symbol + ")", {{Token::TK_SYMBOL, symbol}, {Token::TK_RPAREN, ")"}});
        ExpectTokens(symbol, {{Token::TK_SYMBOL, symbol}});
        const std::string string = "\"" + std::string(n, 's') + "\"";
        ExpectTokens(string + "(", {{Token::TK_STRING_LITERAL, string}, {Token::TK_LPAREN, "("}});
        const std::string numeral = std::string(n + 1, '7');
        ExpectTokens(numeral + "#", {{Token::TK_INT_LITERAL, numeral}, {Token::TK_BAD_CHAR, "#"}});
        const std::string bits = "#b" + std::string(n, '1');
        ExpectTokens(bits + "2", {{Token::TK_BV_LITERAL, bits}, {Token::TK_INT_LITERAL, "2"}});
    }
}

TEST(ScannerTest, NumbersAndMinusSigns) {
    const struct {
        const char* Input;
        std::vector<Expected> Tokens;
    } cases[] = {
        {"-5", {{Token::TK_INT_LITERAL, "-5"}}},
        {"007", {{Token::TK_INT_LITERAL, "007"}}},
        {"-5x", {{Token::TK_SYMBOL, "-5x"}}},
        {"-", {{Token::TK_SYMBOL, "-"}}},
        {"--5", {{Token::TK_SYMBOL, "--5"}}},
        {"5x", {{Token::TK_INT_LITERAL, "5"}, {Token::TK_SYMBOL, "x"}}},
        {"3.14", {{Token::TK_REAL_LITERAL, "3.14"}}},
        {"-5.25", {{Token::TK_REAL_LITERAL, "-5.25"}}},
        {"3.", {{Token::TK_INT_LITERAL, "3"}, {Token::TK_SYMBOL, "."}}},
        {".5", {{Token::TK_SYMBOL, ".5"}}},
        {"-5.", {{Token::TK_SYMBOL, "-5."}}},
        {"-5.2.1", {{Token::TK_SYMBOL, "-5.2.1"}}},
        {"1.5.2", {{Token::TK_REAL_LITERAL, "1.5"}, {Token::TK_SYMBOL, ".2"}}},
    };
    for (const auto& c : cases) {
        ExpectTokens(c.Input, c.Tokens);
    }
}

TEST(ScannerTest, BitVectorLiterals) {
    const struct {
        const char* Input;
        std::vector<Expected> Tokens;
    } cases[] = {
        {"#b0101", {{Token::TK_BV_LITERAL, "#b0101"}}},
        {"#x1aF", {{Token::TK_BV_LITERAL, "#x1aF"}}},
        {"#b012", {{Token::TK_BV_LITERAL, "#b01"}, {Token::TK_INT_LITERAL, "2"}}},
        {"#xfg", {{Token::TK_BV_LITERAL, "#xf"}, {Token::TK_SYMBOL, "g"}}},
        {"#B01", {{Token::TK_BAD_CHAR, "#"}, {Token::TK_SYMBOL, "B01"}}},
        {"#b", {{Token::TK_BAD_CHAR, "#"}, {Token::TK_SYMBOL, "b"}}},
        {"#", {{Token::TK_BAD_CHAR, "#"}}},
    };
    for (const auto& c : cases) {
        ExpectTokens(c.Input, c.Tokens);
    }
}

TEST(ScannerTest, StringLiteralsHoldOnlyStringCharacters) {
    const struct {
        const char* Input;
        std::vector<Expected> Tokens;
    } cases[] = {
        {"\"\"", {{Token::TK_STRING_LITERAL, "\"\""}}},
        {"\"a, (b)\t+-*/!?\"", {{Token::TK_STRING_LITERAL, "\"a, (b)\t+-*/!?\""}}},
        {"\"12.5\"", {{Token::TK_STRING_LITERAL, "\"12.5\""}}},
        // No escape mechanism: the opening quote is a bad character and scanning goes on after it.
        {"\"a\\b\"",
         {{Token::TK_BAD_CHAR, "\""}, {Token::TK_SYMBOL, "a"}, {Token::TK_BAD_CHAR, "\\"}, {Token::TK_SYMBOL, "b"},
          {Token::TK_BAD_CHAR, "\""}}},
        {"\"a:b\"",
         {{Token::TK_BAD_CHAR, "\""}, {Token::TK_SYMBOL, "a"}, {Token::TK_BAD_CHAR, ":"}, {Token::TK_SYMBOL, "b"},
          {Token::TK_BAD_CHAR, "\""}}},
        {"\"a#\"", {{Token::TK_BAD_CHAR, "\""}, {Token::TK_SYMBOL, "a"}, {Token::TK_BAD_CHAR, "#"},
                    {Token::TK_BAD_CHAR, "\""}}},
        // A semicolon inside quotes still starts a comment.
        {"\"a;b\" c\nd", {{Token::TK_BAD_CHAR, "\""}, {Token::TK_SYMBOL, "a"}, {Token::TK_SYMBOL, "d"}}},
        {"\"a\nb\"", {{Token::TK_BAD_CHAR, "\""}, {Token::TK_SYMBOL, "a"}, {Token::TK_SYMBOL, "b"},
                      {Token::TK_BAD_CHAR, "\""}}},
    };
    for (const auto& c : cases) {
        ExpectTokens(c.Input, c.Tokens);
    }
}

TEST(ScannerTest, CharactersThatBeginNoTokenAreBadOneAtATime) {
    const std::string bad[] = {"`", "'", "@", "[", "\\", "]", "{", "}", ",", ":", "\v", "\x01", "\x7f", "\x80",
                               "\xff"};
    for (const std::string& c : bad) {
        ExpectTokens(c + "x", {{Token::TK_BAD_CHAR, c}, {Token::TK_SYMBOL, "x"}});
    }
    // The zero byte is one too; as a C string its text is empty.
    std::vector<Scanned> tokens = Tokenise(std::string("\0x", 2));
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].Kind, Token::TK_BAD_CHAR);
    EXPECT_EQ(tokens[0].Text, "");
    EXPECT_EQ(tokens[0].Col, 1);
    EXPECT_EQ(tokens[1].Kind, Token::TK_SYMBOL);

    ExpectTokens("Color::Red", {{Token::TK_SYMBOL, "Color"}, {Token::TK_DOUBLE_COLON, "::"}, {Token::TK_SYMBOL, "Red"}});
    ExpectTokens("a:b", {{Token::TK_SYMBOL, "a"}, {Token::TK_BAD_CHAR, ":"}, {Token::TK_SYMBOL, "b"}});
}

TEST(ScannerTest, CommentsRunToTheEndOfTheirLine) {
    ExpectTokens("a ; b \"c\" \x01\xff@`\\ (\nd", {{Token::TK_SYMBOL, "a"}, {Token::TK_SYMBOL, "d"}});
    ExpectTokens("; only a comment", {});
    ExpectTokens(" \t\f\r\n;x\n\n  ;y", {});
    std::vector<Scanned> tokens = Tokenise(";;\n;\nx");
    EXPECT_EQ(tokens[0].Line, 3);
    EXPECT_EQ(tokens[0].Col, 1);
    // A zero byte is comment text too, also beyond the first piece of a long comment.
    for (const std::string& comment : {std::string("; a\0b", 5), ";" + std::string(70, 'c') + std::string("\0\0d", 3)}) {
        SCOPED_TRACE(comment.size());
        tokens = Tokenise(comment + "\nx");
        ASSERT_EQ(tokens.size(), 2u);
        EXPECT_EQ(tokens[0].Kind, Token::TK_SYMBOL);
        EXPECT_EQ(tokens[0].Line, 2);
        EXPECT_EQ(tokens[0].Col, 1);
    }
}

TEST(ScannerTest, CountersGiveTheLineAndTheColumnAfterEachToken) {
    // A tab, a carriage return and every other byte count as one column.
    std::vector<Scanned> tokens = Tokenise("\n\n(check-synth)\n\tab\r\n;c\n  ");
    const struct {
        int Kind;
        int64_t Line;
        int64_t Col;
    } expected[] = {
        {Token::TK_LPAREN, 3, 1},
        {Token::TK_CHECK_SYNTH, 3, 12},
        {Token::TK_RPAREN, 3, 13},
        {Token::TK_SYMBOL, 4, 3},
        {Token::TK_END, 6, 2},
    };
    ASSERT_EQ(tokens.size(), std::size(expected));
    for (size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].Kind, expected[i].Kind) << "token " << i;
        EXPECT_EQ(tokens[i].Line, expected[i].Line) << "token " << i;
        EXPECT_EQ(tokens[i].Col, expected[i].Col) << "token " << i;
    }
    EXPECT_EQ(tokens.back().Text, "");
}

TEST(ScannerTest, TokensThatStopShortGiveBackWhatFollowsTheirFirstToken) {
    const struct {
        const char* Input;
        std::vector<Scanned> Tokens; // without the end token
    } cases[] = {
        {"3.x", {{Token::TK_INT_LITERAL, "3", 1, 1}, {Token::TK_SYMBOL, ".x", 1, 3}}},
        {"12. 5",
         {{Token::TK_INT_LITERAL, "12", 1, 2}, {Token::TK_SYMBOL, ".", 1, 3}, {Token::TK_INT_LITERAL, "5", 1, 5}}},
        {"\"ab\n", {{Token::TK_BAD_CHAR, "\"", 1, 1}, {Token::TK_SYMBOL, "ab", 1, 3}}},
        {"#bz", {{Token::TK_BAD_CHAR, "#", 1, 1}, {Token::TK_SYMBOL, "bz", 1, 3}}},
        {" #x)", {{Token::TK_BAD_CHAR, "#", 1, 2}, {Token::TK_SYMBOL, "x", 1, 3}, {Token::TK_RPAREN, ")", 1, 4}}},
    };
    for (const auto& c : cases) {
        ExpectTokens(c.Input, c.Tokens);
    }
}

TEST(ScannerTest, BlanksAndNewlinesBeforeATokenAreNoPartOfIt) {
    // However many separators, and whichever token follows them, even one that stops short.
    const struct {
        const char* Input;
        std::vector<Scanned> Tokens; // without the end token
    } cases[] = {
        {"a b  c   d", {{Token::TK_SYMBOL, "a", 1, 1}, {Token::TK_SYMBOL, "b", 1, 3}, {Token::TK_SYMBOL, "c", 1, 6},
                        {Token::TK_SYMBOL, "d", 1, 10}}},
        {"(\n)\n\n(\n  x\n\t\tInt", {{Token::TK_LPAREN, "(", 1, 1}, {Token::TK_RPAREN, ")", 2, 1},
                                     {Token::TK_LPAREN, "(", 4, 1}, {Token::TK_SYMBOL, "x", 5, 3},
                                     {Token::TK_INT, "Int", 6, 5}}},
        {"x\r\n-1 \f\"s\"", {{Token::TK_SYMBOL, "x", 1, 1}, {Token::TK_INT_LITERAL, "-1", 2, 2},
                             {Token::TK_STRING_LITERAL, "\"s\"", 2, 7}}},
        {" @\n\x01  \v", {{Token::TK_BAD_CHAR, "@", 1, 2}, {Token::TK_BAD_CHAR, "\x01", 2, 1},
                          {Token::TK_BAD_CHAR, "\v", 2, 4}}},
        {"\n\"ab\n  12.\t#bz", {{Token::TK_BAD_CHAR, "\"", 2, 1}, {Token::TK_SYMBOL, "ab", 2, 3},
                                {Token::TK_INT_LITERAL, "12", 3, 4}, {Token::TK_SYMBOL, ".", 3, 5},
                                {Token::TK_BAD_CHAR, "#", 3, 7}, {Token::TK_SYMBOL, "bz", 3, 9}}},
        {"a ;c\n b", {{Token::TK_SYMBOL, "a", 1, 1}, {Token::TK_SYMBOL, "b", 2, 2}}},
        {"f (  ) \t(   )", {{Token::TK_SYMBOL, "f", 1, 1}, {Token::TK_LPAREN, "(", 1, 3}, {Token::TK_RPAREN, ")", 1, 6},
                             {Token::TK_LPAREN, "(", 1, 9}, {Token::TK_RPAREN, ")", 1, 13}}},
    };
    for (const auto& c : cases) {
        ExpectTokens(c.Input, c.Tokens);
    }
    // The parser's value of a text token is its text alone too.
    Tokenise("(f\n  -12");
    EXPECT_EQ(TokenText(), "-12");
}

TEST(ScannerTest, ResetStartsEachInputAfreshAfterAnUnfinishedComment) {
    std::vector<Scanned> first = Tokenise("a\nb ; no newline at the end");
    EXPECT_EQ(first.back().Line, 2);
    std::vector<Scanned> second = Tokenise("c (\nd");
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[0].Text, "c");
    EXPECT_EQ(second[0].Line, 1);
    EXPECT_EQ(second[0].Col, 1);
    EXPECT_EQ(second[2].Text, "d");
    EXPECT_EQ(second[2].Line, 2);
}

TEST(ScannerTest, TokensLongerThanTheInputBufferStayWhole) {
    const std::string symbol(100000, 'q');
    const std::string literal = "\"" + std::string(50000, ' ') + "\"";
    ExpectTokens(symbol + " " + literal, {{Token::TK_SYMBOL, symbol}, {Token::TK_STRING_LITERAL, literal}});
}

TEST(ScannerTest, RunsOfMegabytesOnOneLineKeepTokensAndColumns) {
    // Blanks and comment text are skipped in pieces, symbols and strings grow the buffer: either
    // way the columns count every byte, and the tokens come back whole.
    const size_t n = 3 << 20;
    const std::string symbol(n, 's');
    const std::string literal = "\"" + std::string(n, 'a') + "\"";
    const struct {
        const char* Name;
        std::string Input;
        std::vector<Expected> Tokens;
        int64_t Line; // of the end token
        int64_t Col;
    } cases[] = {
        {"blanks", "(" + std::string(n, ' ') + "\t)", {{Token::TK_LPAREN, "("}, {Token::TK_RPAREN, ")"}}, 1,
         static_cast<int64_t>(n) + 3},
        {"comment", "x ;" + std::string(n, 'c') + "\ny", {{Token::TK_SYMBOL, "x"}, {Token::TK_SYMBOL, "y"}}, 2, 1},
        {"comment without newline", ";" + std::string(n, ';'), {}, 1, static_cast<int64_t>(n) + 1},
        {"symbol", "(" + symbol + ")", {{Token::TK_LPAREN, "("}, {Token::TK_SYMBOL, symbol}, {Token::TK_RPAREN, ")"}},
         1, static_cast<int64_t>(n) + 2},
        {"string literal", literal + "@", {{Token::TK_STRING_LITERAL, literal}, {Token::TK_BAD_CHAR, "@"}}, 1,
         static_cast<int64_t>(n) + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<Scanned> tokens = Tokenise(c.Input);
        ASSERT_EQ(tokens.size(), c.Tokens.size() + 1);
        for (size_t i = 0; i < c.Tokens.size(); ++i) {
            EXPECT_EQ(tokens[i].Kind, c.Tokens[i].Kind) << "token " << i;
            EXPECT_TRUE(tokens[i].Text == c.Tokens[i].Text) << "token " << i << " has " << tokens[i].Text.size()
                                                            << " bytes";
        }
        EXPECT_EQ(tokens.back().Kind, Token::TK_END);
        EXPECT_EQ(tokens.back().Line, c.Line);
        EXPECT_EQ(tokens.back().Col, c.Col);
    }
}

TEST(ScannerTest, AReadErrorIsFatalWithStatusTwo) {
    // Reading a directory fails, and so does reading this process's memory at address 0, a
    // regular file to fstat; the scanner reports it and unwinds with the fatal status.
    for (const char* path : {"/", "/proc/self/mem"}) {
        SCOPED_TRACE(path);
        FILE* unreadable = std::fopen(path, "r");
        if (unreadable == nullptr) {
            continue;
        }
        yyin = unreadable;
        ResetScanner();
        testing::internal::CaptureStderr();
        int status = 0;
        try {
            NextToken();
        } catch (const ProcessExit& exit) {
            status = exit.Status;
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "input in flex scanner failed\n");
        EXPECT_EQ(status, 2);
        std::fclose(unreadable);
        yyin = nullptr;
    }
}

TEST(ScannerTest, AFileLargerThanItsSizeIsReadWhole) {
    // Files in /proc have the size 0 and yet some text.
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        GTEST_SKIP() << "no /proc";
    }
    yyin = status;
    ResetScanner();
    std::vector<Scanned> tokens = ScanAll();
    std::fclose(status);
    yyin = nullptr;
    ASSERT_GE(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].Text, "Name");
    EXPECT_EQ(tokens[1].Kind, Token::TK_BAD_CHAR);
    EXPECT_EQ(tokens[1].Text, ":");

    // Past the first block of the buffer: some hundreds of lines.
    FILE* maps = std::fopen("/proc/self/smaps", "r");
    ASSERT_NE(maps, nullptr);
    yyin = maps;
    ResetScanner();
    tokens = ScanAll();
    std::fclose(maps);
    yyin = nullptr;
    EXPECT_GT(tokens.back().Line, 300);
}

} // namespace
