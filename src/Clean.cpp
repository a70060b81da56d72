#include "Clean.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include <sys/stat.h>

namespace PelorinParser {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

/// Reads whole lines, newline included, however long they are, into one reused buffer.
class LineReader {
public:
    explicit LineReader(std::FILE* in) : In(in) {}
    ~LineReader() { std::free(Buffer); }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    /// False at the end of the input and on a read error, which ends the copying the same way.
    bool Next(std::string& line) {
        ssize_t length = getline(&Buffer, &Capacity, In);
        if (length < 0) {
            return false;
        }
        line.assign(Buffer, static_cast<size_t>(length));
        return true;
    }

private:
    std::FILE* In;
    char* Buffer = nullptr;
    size_t Capacity = 0;
};

/// The part of a captured line that belongs to the file: lines of the capture carry a prefix
/// up to a tab, but a line that starts with "(" is taken whole, tabs and all. So is a comment
/// line: a capture prefix never starts with ";", and cutting a benchmark's comment at its tab
/// would turn the rest of the comment into text.
std::string TextToCopy(const std::string& line) {
    if (!line.empty() && (line[0] == '(' || line[0] == ';')) {
        return line;
    }
    size_t tab = line.find('\t');
    return tab == std::string::npos ? line : line.substr(tab + 1);
}

bool IsDirectory(std::FILE* file) {
    struct stat info;
    return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}

void CopyCleaned(std::FILE* in, std::FILE* out) {
    LineReader reader(in);
    std::string line;
    while (reader.Next(line)) {
        if (line.find("-----") != std::string::npos) {
            break;
        }
        std::string text = TextToCopy(line);
        if (text.find("EOF") != std::string::npos) {
            break;
        }
        std::fwrite(text.data(), 1, text.size(), out);
    }
    std::fputc('\n', out);
}

} // namespace

void clean(const char* inputPath, const char* outputPath) {
    FileHandle in(std::fopen(inputPath, "rt"));
    // A directory opens for reading here but yields nothing: cleaning it to an empty file would
    // turn a wrong path into a benchmark without functions, which "adheres".
    if (!in || IsDirectory(in.get())) {
        throw std::runtime_error("can not open file\n");
    }
    FileHandle out(std::fopen(outputPath, "wt"));
    if (!out) {
        throw std::runtime_error("can not open output file\n");
    }
    CopyCleaned(in.get(), out.get());
}

} // namespace PelorinParser
