#pragma once

#include <exception>
#include <string>

namespace PelorinParser {

/// Base of every checking error; what() is the finished message a mode prints.
class PelorinParserException : public std::exception {
public:
    explicit PelorinParserException(const std::string& message) : Message(message) {}
    const char* what() const noexcept override { return Message.c_str(); }

private:
    std::string Message;
};

/// Ends the run with an exit status (syntax error: 1, fatal scanner failure: 2) after the
/// report has been written. Deliberately not a std::exception, so that the modes' error
/// handlers let it pass and the stack unwinds to main.
struct ProcessExit {
    int Status;
};

} // namespace PelorinParser
