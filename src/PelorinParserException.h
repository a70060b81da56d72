#pragma once

#include <exception>
#include <new>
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

/// The message a mode prints for an error. std::bad_alloc's own text names no cause a user
/// would recognise, so running out of memory is said in words.
inline const char* ErrorText(const std::exception& error) {
    return dynamic_cast<const std::bad_alloc*>(&error) != nullptr ? "Out of memory" : error.what();
}

/// Ends the run with an exit status (syntax error: 1, fatal scanner failure: 2) after the
/// report has been written. Deliberately not a std::exception, so that the modes' error
/// handlers let it pass and the stack unwinds to main.
struct ProcessExit {
    int Status;
};

} // namespace PelorinParser
