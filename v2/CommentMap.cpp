#include "CommentMap.h"

#include <fstream>
#include <iterator>

namespace PelorinParser {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\r'; }

} // namespace

CommentMap::CommentMap(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Scan(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// The scanner's rules make this simple on a file that parses: a string literal holds no ';',
// no '"' and no newline, so every ';' outside one begins a comment, and parentheses inside
// strings are the only ones that do not count.
void CommentMap::Scan(const std::string& text) {
    size_t command = 0;
    long depth = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        bool lineStart = true;
        for (size_t i = pos; i < end; ++i) {
            const char c = text[i];
            if (c == ';') {
                if (lineStart) {
                    size_t last = end;
                    while (last > i && text[last - 1] == '\r') {
                        --last;
                    }
                    if (ByCommand.size() <= command) {
                        ByCommand.resize(command + 1);
                    }
                    ByCommand[command].push_back(text.substr(i, last - i));
                }
                break;
            }
            if (IsBlank(c)) {
                continue;
            }
            lineStart = false;
            if (c == '"') {
                size_t close = text.find('"', i + 1);
                i = close == std::string::npos || close >= end ? end : close;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                ++command;
            }
        }
        pos = end + 1;
    }
}

const std::vector<std::string>& CommentMap::Before(size_t index) const {
    return index < ByCommand.size() ? ByCommand[index] : None;
}

} // namespace PelorinParser
