#include "OutputFile.h"

#include "PelorinParserException.h"
#include "PrintLayout.h"

#include <cstdio>
#include <vector>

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

} // namespace

OutputFile::OutputFile(const std::string& path) : Path(path) {
    struct stat info;
    bool exists = lstat(path.c_str(), &info) == 0;
    // A device or a link is written where it points: renaming over /dev/null would replace it.
    // Where no temporary file can be made beside it (a directory we may not write in), the file
    // is written in place too, as a plain open would.
    if ((exists && !S_ISREG(info.st_mode)) || !OpenTemporary(exists ? &info : nullptr)) {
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
    std::string name = Path + ".pelorin-XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    int fd = mkstemp(buffer.data());
    if (fd < 0) {
        return false;
    }
    TemporaryPath = buffer.data();
    bool ready = fchmod(fd, ModeFor(existing)) == 0;
    ready = close(fd) == 0 && ready;
    if (ready) {
        Out.open(TemporaryPath, std::ios::out | std::ios::trunc);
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
        written = std::rename(TemporaryPath.c_str(), Path.c_str()) == 0;
    }
    if (!written) {
        throw PelorinParserException("Could not write output file " + Quoted(Path));
    }
    Committed = true;
}

} // namespace PelorinParser
