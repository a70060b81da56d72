#include "Clean.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PelorinParser {

namespace {

const char* const kWriteFailure = "can not write output file\n";

/// What is read at a time. A longer line grows the buffer to its length.
constexpr size_t kBlock = 64 * 1024;
/// A regular file up to this size is read in one go, into a buffer of its size.
constexpr size_t kWholeFile = 1024 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

/// The first separator ("-----") in [from, end) of the buffer, or end: where the first run of
/// five dashes begins, for the first five in a row begin a longer run too.
size_t FindSeparator(const char* buffer, size_t from, size_t end) {
    constexpr size_t kLength = 5;
    if (from >= end) {
        return end;
    }
    size_t at = from;
#if defined(__SSE2__)
    // Names of generated benchmarks are full of single dashes, which a byte-wise search stops at.
    const __m128i dash = _mm_set1_epi8('-');
    auto dashes = [&](size_t position) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + position));
        return _mm_cmpeq_epi8(bytes, dash);
    };
    // Thirty-two starts at a time, from a mask of the dashes among sixty-four bytes: a start
    // has dashes at +0 to +4, which shifts of the mask line up. Each block's mask serves as
    // the lookahead of the one before.
    auto dashMask = [&](size_t position) {
        return static_cast<uint32_t>(_mm_movemask_epi8(dashes(position))) |
               static_cast<uint32_t>(_mm_movemask_epi8(dashes(position + 16))) << 16;
    };
    if (end - at >= 64) {
        uint64_t block = dashMask(at);
        for (; end - at >= 64; at += 32) {
            const uint64_t mask = block | static_cast<uint64_t>(dashMask(at + 32)) << 32;
            const uint64_t pairs = mask & (mask >> 1);
            const uint64_t starts = pairs & (pairs >> 2) & (mask >> 4) & 0xffffffffu;
            if (starts != 0) {
                return at + static_cast<size_t>(__builtin_ctzll(starts));
            }
            block = mask >> 32;
        }
    }
    // Then sixteen at a time: those with dashes two and four bytes on, checked whole where
    // there are any.
    for (; end - at >= 20; at += 16) {
        auto candidates = static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(dashes(at), dashes(at + 2)), dashes(at + 4))));
        while (candidates != 0) {
            const size_t start = at + static_cast<size_t>(__builtin_ctz(candidates));
            if (buffer[start + 1] == '-' && buffer[start + 3] == '-') {
                return start;
            }
            candidates &= candidates - 1;
        }
    }
#endif
    for (; at + kLength <= end; ++at) {
        if (buffer[at] == '-' && std::memcmp(buffer + at, "-----", kLength) == 0) {
            return at;
        }
    }
    return end;
}

/// The first end marker ("EOF") in [from, end) of the buffer, or end. "E" and "F" are digits of
/// hexadecimal literals, "O" is rare in a benchmark.
size_t FindEndMarker(const char* buffer, size_t from, size_t end) {
    for (size_t at = from + 1; at + 1 < end;) {
        const void* o = std::memchr(buffer + at, 'O', end - 1 - at);
        if (o == nullptr) {
            break;
        }
        at = static_cast<size_t>(static_cast<const char*>(o) - buffer);
        if (buffer[at - 1] == 'E' && buffer[at + 1] == 'F') {
            return at - 1;
        }
        ++at;
    }
    return end;
}

/// Where a text occurs next in the buffer, found with one search for many lines: a file holds
/// a separator or an end marker at most a few times, and neither spans a newline, so the next
/// occurrence after a line's start lies in that line only if it starts before the line's end.
class NextOccurrence {
public:
    using Finder = size_t (*)(const char* buffer, size_t from, size_t end);
    explicit NextOccurrence(Finder find) : Find(find) {}

    /// Whether [from, to) of the buffer holds the text, to being the end of a line and end that
    /// of the buffer. Successive calls ask from positions that never decrease.
    bool Within(const char* buffer, size_t from, size_t to, size_t end) {
        if (!Known || At < from) {
            At = Find(buffer, from, end);
            Known = true;
        }
        return At < to;
    }

    /// The buffer has moved or grown: what was found no longer holds.
    void Forget() { Known = false; }

private:
    Finder Find;
    bool Known = false;
    size_t At = 0; ///< the first occurrence at or after the last search's start, or its end
};

/// Reads the input a block at a time and hands out whole lines, newline included, however long
/// they are; writes the parts of them to copy, those that follow each other in one call.
class CleanedCopy {
public:
    /// inputSize is the size of a regular file, else 0.
    CleanedCopy(std::FILE* in, std::FILE* out, size_t inputSize)
        : In(in), Out(out), FirstCapacity(inputSize > 0 && inputSize < kWholeFile ? inputSize + 1 : kBlock) {}
    ~CleanedCopy() { std::free(Buffer); }
    CleanedCopy(const CleanedCopy&) = delete;
    CleanedCopy& operator=(const CleanedCopy&) = delete;

    void Run();

private:
    /// The next line, [LineBegin, LineEnd) of the buffer; false at the end of the input. A read
    /// error must not pass for the end: a benchmark cut short reads as one with fewer
    /// functions, whose answers then "adhere". What was read before the error is handed out
    /// first, as the lines it holds.
    bool NextLine();
    /// Reads more of the input behind the unread rest of the buffer; false at its end.
    bool Refill();
    /// Copies [from, LineEnd) of the buffer.
    void Copy(size_t from);
    void WritePending();
    void Write(const char* text, size_t size);

    std::FILE* In;
    std::FILE* Out;
    /// One byte more than a file's size lets the first read see the end, without a second one.
    size_t FirstCapacity;
    char* Buffer = nullptr;
    size_t Capacity = 0;
    size_t LineBegin = 0;
    size_t LineEnd = 0;     ///< the first byte not yet handed out
    size_t Scanned = 0;     ///< LineEnd..Scanned holds no newline
    size_t End = 0;         ///< the end of what was read
    bool AtEnd = false;
    bool Failed = false;
    size_t PendingBegin = 0; ///< copied, not yet written: [PendingBegin, PendingEnd)
    size_t PendingEnd = 0;
    NextOccurrence Separator{FindSeparator};
    NextOccurrence EndMarker{FindEndMarker};
};

void CleanedCopy::Run() {
    while (NextLine()) {
        const char first = Buffer[LineBegin];
        // A capture prefix never starts with ";", so such a line is the file's own comment:
        // copied whole, and no separator or end marker in it ends the file (a header comment
        // that is a row of dashes would otherwise cut a benchmark to nothing).
        if (first == ';') {
            Copy(LineBegin);
            continue;
        }
        if (Separator.Within(Buffer, LineBegin, LineEnd, End)) {
            break;
        }
        // Lines of the capture carry a prefix up to a tab, but a line that starts with "(" is
        // taken whole, tabs and all.
        size_t text = LineBegin;
        if (first != '(') {
            if (const void* tab = std::memchr(Buffer + LineBegin, '\t', LineEnd - LineBegin)) {
                text = static_cast<size_t>(static_cast<const char*>(tab) - Buffer) + 1;
            }
        }
        if (EndMarker.Within(Buffer, text, LineEnd, End)) {
            break;
        }
        Copy(text);
    }
    WritePending();
    Write("\n", 1);
}

bool CleanedCopy::NextLine() {
    for (;;) {
        const void* newline = Scanned < End ? std::memchr(Buffer + Scanned, '\n', End - Scanned) : nullptr;
        if (newline != nullptr) {
            LineBegin = LineEnd;
            LineEnd = Scanned = static_cast<size_t>(static_cast<const char*>(newline) - Buffer) + 1;
            return true;
        }
        Scanned = End;
        if (!Refill()) {
            break;
        }
    }
    if (LineEnd < End) {
        // The last line, without a newline, or all that came before a read error.
        LineBegin = LineEnd;
        LineEnd = Scanned = End;
        return true;
    }
    if (Failed) {
        throw std::runtime_error("can not read file\n");
    }
    return false;
}

bool CleanedCopy::Refill() {
    if (AtEnd || Failed) {
        return false;
    }
    // What was copied lies before the unread rest, which moves to the front: written first, as
    // it would have been before a failure to read or to grow the buffer.
    WritePending();
    const size_t rest = End - LineEnd;
    if (rest > 0 && LineEnd > 0) {
        std::memmove(Buffer, Buffer + LineEnd, rest);
    }
    Scanned -= LineEnd;
    LineBegin = LineEnd = 0;
    End = rest;
    Separator.Forget();
    EndMarker.Forget();
    if (Capacity - End < kBlock / 2) {
        const size_t capacity = Capacity == 0 ? FirstCapacity : 2 * Capacity;
        char* grown = static_cast<char*>(std::realloc(Buffer, capacity));
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        Buffer = grown;
        Capacity = capacity;
    }
    const size_t wanted = Capacity - End;
    const size_t read = std::fread(Buffer + End, 1, wanted, In);
    End += read;
    if (read < wanted) {
        if (std::ferror(In) != 0) {
            Failed = true;
        } else {
            AtEnd = true;
        }
    }
    return read > 0;
}

void CleanedCopy::Copy(size_t from) {
    if (from != PendingEnd) {
        WritePending();
        PendingBegin = from;
    }
    PendingEnd = LineEnd;
}

void CleanedCopy::WritePending() {
    Write(Buffer + PendingBegin, PendingEnd - PendingBegin);
    PendingBegin = PendingEnd = 0;
}

void CleanedCopy::Write(const char* text, size_t size) {
    if (size > 0 && std::fwrite(text, 1, size, Out) != size) {
        throw std::runtime_error(kWriteFailure);
    }
}

struct FileKind {
    bool Directory = false;
    size_t RegularSize = 0; ///< 0 for anything but a regular file
};

FileKind KindOf(std::FILE* file) {
    FileKind kind;
    struct stat info;
    if (fstat(fileno(file), &info) == 0) {
        kind.Directory = S_ISDIR(info.st_mode);
        kind.RegularSize = S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
    }
    return kind;
}

/// The cleaned file, written in place as a plain open for writing does, except that a regular file
/// is not emptied first: the new text goes over the old one and the file is then cut to its length.
/// ext4 takes a file emptied and written again for a replacement and writes its data out as it is
/// closed, which costs the call that time and the next one the freeing of those blocks; a file cut
/// to a length that is not zero it leaves to the usual write-back. A name that holds anything but a
/// regular file, or the input itself, is emptied first as before (cleaning a file into itself
/// reads nothing).
class CleanedFile {
public:
    CleanedFile(const char* path, std::FILE* input) {
        struct stat info;
        const bool exists = lstat(path, &info) == 0;
        struct stat read;
        const bool isInput = exists && fstat(fileno(input), &read) == 0 && read.st_dev == info.st_dev &&
                             read.st_ino == info.st_ino;
        if (!exists || (S_ISREG(info.st_mode) && !isInput)) {
            const int fd = open(path, O_WRONLY | O_CREAT, 0666);
            if (fd >= 0 && (File = fdopen(fd, "w")) == nullptr) {
                close(fd);
            }
            CutAtEnd = File != nullptr;
        }
        if (File == nullptr) {
            File = std::fopen(path, "wt");
        }
        if (File == nullptr) {
            throw std::runtime_error("can not open output file\n");
        }
    }

    ~CleanedFile() {
        if (File != nullptr) {
            Close();
        }
    }

    CleanedFile(const CleanedFile&) = delete;
    CleanedFile& operator=(const CleanedFile&) = delete;

    std::FILE* Get() const { return File; }

    /// False if a byte could not be written. Whatever ended the copy, the file then holds just
    /// what was written of it.
    bool Close() {
        // Buffered bytes that do not fit on the disk fail only here.
        std::FILE* const file = File;
        File = nullptr;
        bool written = std::fflush(file) == 0;
        if (CutAtEnd) {
            const off_t length = lseek(fileno(file), 0, SEEK_CUR);
            written = length >= 0 && ftruncate(fileno(file), length) == 0 && written;
        }
        return std::fclose(file) == 0 && written;
    }

private:
    std::FILE* File = nullptr;
    bool CutAtEnd = false; ///< written over the old text, which may reach further
};

} // namespace

void clean(const char* inputPath, const char* outputPath) {
    FileHandle in(std::fopen(inputPath, "rt"));
    // A directory opens for reading here but yields nothing: cleaning it to an empty file would
    // turn a wrong path into a benchmark without functions, which "adheres".
    const FileKind kind = in ? KindOf(in.get()) : FileKind();
    if (!in || kind.Directory) {
        throw std::runtime_error("can not open file\n");
    }
    CleanedFile out(outputPath, in.get());
    try {
        CleanedCopy(in.get(), out.Get(), kind.RegularSize).Run();
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("can not read file: out of memory\n");
    }
    if (!out.Close()) {
        throw std::runtime_error(kWriteFailure);
    }
}

} // namespace PelorinParser
