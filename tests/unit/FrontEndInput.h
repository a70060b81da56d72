#pragma once

#include "Parser.h"
#include "PelorinParserException.h"
#include "Scanner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace PelorinTest {

/// The given bytes as the scanner's input, for the life of the object; the scanner starts afresh.
class ScannerInputOf {
public:
    explicit ScannerInputOf(const std::string& bytes) : File(std::tmpfile()) {
        std::fwrite(bytes.data(), 1, bytes.size(), File);
        std::rewind(File);
        yyin = File;
        PelorinParser::ResetScanner();
    }
    ~ScannerInputOf() {
        yyin = nullptr;
        std::fclose(File);
    }
    ScannerInputOf(const ScannerInputOf&) = delete;
    ScannerInputOf& operator=(const ScannerInputOf&) = delete;

private:
    FILE* File;
};

/// The parser's tree of the bytes, without any checking; exceptions from the grammar's actions,
/// and ProcessExit from a syntax error, pass through and leave nothing open.
inline std::unique_ptr<PelorinParser::Program> ParseText(const std::string& bytes) {
    ScannerInputOf input(bytes);
    PelorinParser::TheProgram.reset();
    EXPECT_EQ(PelorinParser::yyparse(), 0);
    return std::move(PelorinParser::TheProgram);
}

/// What a parse that ends the process leaves: its status and its report on standard error.
struct ProcessEnd {
    int Status = 0; ///< 0 when the parse did not end the process
    std::string Report;
    std::string Thrown; ///< what() of an exception that left the parse instead
};

inline ProcessEnd ParseEndingProcess(const std::string& bytes) {
    ProcessEnd end;
    testing::internal::CaptureStderr();
    try {
        ParseText(bytes);
    } catch (const PelorinParser::ProcessExit& exit) {
        end.Status = exit.Status;
    } catch (const std::exception& error) {
        end.Thrown = error.what();
    }
    end.Report = testing::internal::GetCapturedStderr();
    return end;
}

} // namespace PelorinTest
