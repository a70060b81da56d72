#pragma once

#include "ASTCmd.h"
#include "LogicSymbolLoader.h"
#include "Parser.h"
#include "PelorinParser.h"
#include "ProcessState.h"
#include "Scanner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace PelorinTest {

/// A file with the given text that is removed again with the object.
class TempFile {
public:
    explicit TempFile(const std::string& text, const std::string& suffix = ".sl") {
        std::string pattern = testing::TempDir() + "pelorin_XXXXXX" + suffix;
        const int fd = mkstemps(&pattern[0], static_cast<int>(suffix.size()));
        if (fd < 0) {
            throw std::runtime_error("cannot create a temporary file");
        }
        close(fd);
        Path = pattern;
        std::ofstream(Path) << text;
    }
    ~TempFile() { std::remove(Path.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    std::string Path;
};

/// Every test starts and ends with an empty sort registry, whatever ran before it.
class FreshRegistryTest : public testing::Test {
protected:
    void SetUp() override { PelorinParser::ResetProcessState(); }
    void TearDown() override { PelorinParser::ResetProcessState(); }
};

/// Parses and checks the text with a new facade; "" when it passes, else the error's text.
inline std::string CheckText(PelorinParser::PelorinParser& facade, const std::string& text) {
    TempFile file(text);
    try {
        facade(file.Path, false);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

} // namespace PelorinTest
