/*
 * Replaces a file's content in one step by filling a temporary file and renaming it over the
 * target. Once the temporary file exists, a failed write, close or rename removes it before Fail
 * throws.
 */
#include "AtomicFile.h"

#include "PelorinParserException.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PelorinParser {

namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
    throw PelorinParserException("Could not write output file \"" + path + "\": " + std::strerror(error));
}

bool WriteAll(int fd, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        // write may take fewer bytes than asked, so done marks where the next call resumes; an
        // interrupted call is repeated.
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

void WriteFileAtomically(const std::string& path, const std::string& content) {
    // Placed beside the target because rename can't cross file systems.
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        Fail(path, errno);
    }
    // mkstemp makes the file private; an output file gets the usual rights.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    if (!WriteAll(fd, content)) {
        // Saved first, as close and unlink may change errno.
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        Fail(path, error);
    }
    if (::close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        Fail(path, error);
    }
}

} // namespace PelorinParser
