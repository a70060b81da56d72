#include "Clean.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace PelorinParser {

namespace {

const char* const kWriteFailure = "can not write output file\n";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

/// Reads whole lines, newline included, however long they are, into one reused buffer that
/// is never copied: a line of many megabytes costs its length in memory once.
class LineReader {
public:
    explicit LineReader(std::FILE* in) : In(in) {}
    ~LineReader() { std::free(Buffer); }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    /// The next line, valid until the following call; false at the end of the input. A read
    /// error must not pass for the end: a benchmark cut short reads as one with fewer
    /// functions, whose answers then "adhere".
    bool Next(std::string_view& line) {
        errno = 0;
        ssize_t length = getline(&Buffer, &Capacity, In);
        if (length < 0) {
            if (errno == ENOMEM) {
                throw std::bad_alloc();
            }
            if (std::ferror(In) != 0 || std::feof(In) == 0) {
                throw std::runtime_error("can not read file\n");
            }
            return false;
        }
        line = std::string_view(Buffer, static_cast<size_t>(length));
        return true;
    }

private:
    std::FILE* In;
    char* Buffer = nullptr;
    size_t Capacity = 0;
};

/// A capture prefix never starts with ";", so such a line is the file's own comment: copied
/// whole, and no separator or end marker in it ends the file (a header comment that is a row
/// of dashes would otherwise cut a benchmark to nothing).
bool IsCommentLine(std::string_view line) {
    return !line.empty() && line[0] == ';';
}

/// The part of a captured line that belongs to the file: lines of the capture carry a prefix
/// up to a tab, but a line that starts with "(" is taken whole, tabs and all.
std::string_view TextToCopy(std::string_view line) {
    if (!line.empty() && line[0] == '(') {
        return line;
    }
    size_t tab = line.find('\t');
    return tab == std::string_view::npos ? line : line.substr(tab + 1);
}

bool IsDirectory(std::FILE* file) {
    struct stat info;
    return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}

void Write(std::string_view text, std::FILE* out) {
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
        throw std::runtime_error(kWriteFailure);
    }
}

void CopyCleaned(std::FILE* in, std::FILE* out) {
    LineReader reader(in);
    std::string_view line;
    while (reader.Next(line)) {
        if (IsCommentLine(line)) {
            Write(line, out);
            continue;
        }
        if (line.find("-----") != std::string_view::npos) {
            break;
        }
        std::string_view text = TextToCopy(line);
        if (text.find("EOF") != std::string_view::npos) {
            break;
        }
        Write(text, out);
    }
    Write("\n", out);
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
    try {
        CopyCleaned(in.get(), out.get());
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("can not read file: out of memory\n");
    }
    // Buffered bytes that do not fit on the disk fail only here.
    if (std::fclose(out.release()) != 0) {
        throw std::runtime_error(kWriteFailure);
    }
}

} // namespace PelorinParser
