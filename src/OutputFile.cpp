#include "OutputFile.h"

#include "PelorinParserException.h"
#include "PrintLayout.h"

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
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
        Out.open(path, std::ios::out | std::ios::trunc);
        if (Out.is_open() && IsNullDevice(path)) {
            KeepLinesBuffered(Out);
        }
    }
    if (!Out.is_open()) {
        throw PelorinParserException("Could not open output file " + Quoted(path));
    }
}

OutputFile::~OutputFile() {
    if (!Committed && !TemporaryPath.empty()) {
        Out.close();
        std::remove(TemporaryPath.c_str());
    }
}

bool OutputFile::OpenTemporary(const struct stat* existing) {
    const int fd = CreateTemporaryBeside(Path, existing, TemporaryPath);
    if (fd < 0) {
        return false;
    }
    // Opened again without truncating it: ext4 takes the truncation of a file as the start of a
    // replacement and writes its data out when it is closed, which then costs the next run the
    // freeing of those blocks (with online discard, a wait for the device).
    if (close(fd) == 0) {
        Out.open(TemporaryPath, std::ios::in | std::ios::out);
    }
    if (!Out.is_open()) {
        std::remove(TemporaryPath.c_str());
        TemporaryPath.clear();
        return false;
    }
    KeepLinesBuffered(Out);
    return true;
}

void OutputFile::Commit() {
    Out.close();
    bool written = !Out.fail();
    if (written && !TemporaryPath.empty()) {
        written = PutInPlace(TemporaryPath, Path);
    }
    if (!written) {
        throw PelorinParserException("Could not write output file " + Quoted(Path));
    }
    Committed = true;
}

} // namespace PelorinParser
