#include "OutputFile.h"

#include "PelorinParserException.h"
#include "PrintLayout.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace PelorinParser {

namespace {

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

/// The mode that a plain open would give the file: an existing file keeps its own.
mode_t ModeFor(const struct stat* existing) {
    if (existing != nullptr) {
        return existing->st_mode & 07777;
    }
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

/// True where the path leads to /dev/null, which nobody reads: a flush a line there is a write
/// call a line for nothing.
bool IsNullDevice(const std::string& path) {
    struct stat target, null;
    return stat(path.c_str(), &target) == 0 && S_ISCHR(target.st_mode) && stat("/dev/null", &null) == 0 &&
           S_ISCHR(null.st_mode) && target.st_rdev == null.st_rdev;
}

/// Whether a text for the path is best written to a temporary file beside it and then put in its
/// place: the name holds nothing yet, or a regular file we may write (a file we may not write
/// must fail to open as a plain open would, not be replaced).
bool StagesWell(const std::string& path, const struct stat* existing) {
    return existing == nullptr ||
           (S_ISREG(existing->st_mode) && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0);
}

/// Creates a temporary file beside the path, with the mode a plain open of the path would leave it
/// (an existing file keeps its own), and returns its descriptor and name; -1, with nothing left
/// behind, where none can be made.
int CreateTemporaryBeside(const std::string& path, const struct stat* existing, std::string& temporaryPath) {
    std::string name = path + ".pelorin-XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0) {
        return -1;
    }
    if (fchmod(fd, ModeFor(existing)) != 0) {
        close(fd);
        unlink(buffer.data());
        return -1;
    }
    temporaryPath = buffer.data();
    return fd;
}

} // namespace

bool PutInPlace(const std::string& temporaryPath, const std::string& path) {
    // Swapping the two names and removing the old file replaces it for every reader as a rename
    // does. A rename over a file makes ext4 start writing the new data out at once, so that it
    // survives a power loss just after (0.2 to 0.5 ms a file on a small virtual machine); a swap
    // leaves the data to the usual write-back, as a file written in place is left. Where the file
    // system cannot swap, or the name holds nothing, rename does it.
    const char* from = temporaryPath.c_str();
    if (renameat2(AT_FDCWD, from, AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        struct stat old;
        if (lstat(from, &old) == 0 && !S_ISDIR(old.st_mode) && unlink(from) == 0) {
            return true;
        }
        // A directory took the name meanwhile: swap back, and let rename refuse it.
        renameat2(AT_FDCWD, from, AT_FDCWD, path.c_str(), RENAME_EXCHANGE);
    }
    return std::rename(from, path.c_str()) == 0;
}

OutputFile::OutputFile(const std::string& path) : Path(path) {
    struct stat info;
    bool exists = lstat(path.c_str(), &info) == 0;
    // A device or a link is written where it points: renaming over /dev/null would replace it.
    // Where no temporary file can be made beside it (a directory we may not write in), or the
    // file may not be written, it is opened in place too, as a plain open would.
    if (!StagesWell(path, exists ? &info : nullptr) || !OpenTemporary(exists ? &info : nullptr)) {
        InPlace.open(path, std::ios::out | std::ios::trunc);
        if (InPlace.is_open() && IsNullDevice(path)) {
            KeepLinesBuffered(InPlace);
        }
    }
    if (Out == &InPlace && !InPlace.is_open()) {
        throw PelorinParserException("Could not open output file " + Quoted(path));
    }
}

OutputFile::~OutputFile() {
    if (!Committed && !TemporaryPath.empty()) {
        Staged.Abandon();
        std::remove(TemporaryPath.c_str());
    }
}

// The descriptor that made the file is the one written: never truncated, for ext4 takes the
// truncation of a file as the start of a replacement and writes its data out when it is closed,
// which then costs the next run the freeing of those blocks (with online discard, a wait for the
// device).
bool OutputFile::OpenTemporary(const struct stat* existing) {
    const int fd = CreateTemporaryBeside(Path, existing, TemporaryPath);
    if (fd < 0) {
        return false;
    }
    Staged.Attach(fd);
    Out = &StagedStream;
    KeepLinesBuffered(StagedStream);
    return true;
}

void OutputFile::Commit() {
    bool written;
    if (TemporaryPath.empty()) {
        InPlace.close();
        written = !InPlace.fail();
    } else {
        written = !StagedStream.fail() && Staged.Finish() && PutInPlace(TemporaryPath, Path);
    }
    if (!written) {
        throw PelorinParserException("Could not write output file " + Quoted(Path));
    }
    Committed = true;
}

OutputFile::StagedText::~StagedText() { Abandon(); }

void OutputFile::StagedText::Attach(int fd) {
    Fd = fd;
    Failed = false;
    // Less than this is not worth holding apart from the buffer of our own.
    static constexpr std::size_t kLeastBorrowed = 64 * 1024;
    Borrowed = PageArena::Process().TakeRestOfHugePage(kLeastBorrowed);
    if (Borrowed.Data != nullptr) {
        setp(Borrowed.Data, Borrowed.Data + Borrowed.Size);
    } else {
        setp(Own, Own + sizeof Own);
    }
}

bool OutputFile::StagedText::Finish() {
    const bool written = WriteHeld();
    const bool closed = close(Fd) == 0;
    Fd = -1;
    Abandon();
    return written && closed;
}

void OutputFile::StagedText::Abandon() {
    if (Fd >= 0) {
        close(Fd);
        Fd = -1;
    }
    setp(nullptr, nullptr);
    PageArena::Process().GiveBack(Borrowed);
    Borrowed = {};
}

OutputFile::StagedText::int_type OutputFile::StagedText::overflow(int_type c) {
    if (pbase() == nullptr || !WriteHeld()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize OutputFile::StagedText::xsputn(const char* text, std::streamsize size) {
    // A large piece (such as a whole text printed elsewhere) is not worth a copy: it goes to the
    // file with what is held, in one call.
    static constexpr std::size_t kStraight = 16 * 1024;
    const auto bytes = static_cast<std::size_t>(size);
    if (bytes < kStraight && bytes < Capacity()) {
        if (bytes > static_cast<std::size_t>(epptr() - pptr()) && !WriteHeld()) {
            return 0;
        }
        std::memcpy(pptr(), text, bytes);
        pbump(static_cast<int>(bytes));
        return size;
    }
    const auto held = static_cast<std::size_t>(pptr() - pbase());
    setp(pbase(), epptr());
    return WriteAll(pbase(), held, text, bytes) ? size : 0;
}

bool OutputFile::StagedText::WriteHeld() {
    const auto held = static_cast<std::size_t>(pptr() - pbase());
    setp(pbase(), epptr());
    return WriteAll(pbase(), held, nullptr, 0);
}

bool OutputFile::StagedText::WriteAll(const char* first, std::size_t firstSize, const char* second,
                                      std::size_t secondSize) {
    while (!Failed && firstSize + secondSize > 0) {
        iovec pieces[2] = {{const_cast<char*>(first), firstSize}, {const_cast<char*>(second), secondSize}};
        const ssize_t done = firstSize == 0 ? write(Fd, second, secondSize)
                             : secondSize == 0 ? write(Fd, first, firstSize)
                                               : writev(Fd, pieces, 2);
        if (done > 0) {
            auto written = static_cast<std::size_t>(done);
            const std::size_t fromFirst = std::min(written, firstSize);
            first += fromFirst;
            firstSize -= fromFirst;
            written -= fromFirst;
            second += written;
            secondSize -= written;
        } else if (done < 0 && errno == EINTR) {
            continue;
        } else {
            Failed = true;
        }
    }
    return !Failed;
}

} // namespace PelorinParser
