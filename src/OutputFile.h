#pragma once

#include "PageArena.h"
#include "PrintLayout.h"

#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>

struct stat;

namespace PelorinParser {

/// Gives the temporary file the name `path`, in one step for every reader, replacing what is
/// there; false, the temporary file left as it is, where that fails.
bool PutInPlace(const std::string& temporaryPath, const std::string& path);

/// A file that appears whole or not at all: the text goes to a temporary file beside it, which
/// takes the file's name only once every byte is written, so a run that fails or is killed never
/// leaves a partial file under that name. A path that names something other than a regular file
/// (a device such as /dev/null, a symbolic link) is written in place, where a reader may see
/// each line as it ends; only a temporary file and /dev/null are marked by KeepLinesBuffered.
class OutputFile {
public:
    /// Throws a PelorinParserException, "Could not open output file" and the quoted path, when
    /// the file cannot be created.
    explicit OutputFile(const std::string& path);
    /// Removes the temporary file unless Commit succeeded.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::ostream& Stream() { return *Out; }

    /// Closes the file and puts it in place. Throws a PelorinParserException, "Could not write
    /// output file" and the quoted path, if any byte could not be written.
    void Commit();

private:
    /// The text of a temporary file on its way to it. Nobody reads the file before it is put in
    /// place, so the text is held as long as the memory at hand allows: each write call costs the
    /// kernel pages of its own, and one write of the whole text costs least.
    class StagedText : public HeldTextBuffer {
    public:
        StagedText() = default;
        ~StagedText() override;
        StagedText(const StagedText&) = delete;
        StagedText& operator=(const StagedText&) = delete;

        /// Starts holding the text for the open file.
        void Attach(int fd);
        /// Writes what is held and closes the file; false if any byte could not be written or
        /// the file could not be closed.
        bool Finish();
        /// Closes the file without writing what is held.
        void Abandon();
        bool Release() override { return WriteHeld(); }

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize size) override;

    private:
        bool WriteHeld();
        /// Both texts, one after the other.
        bool WriteAll(const char* first, std::size_t firstSize, const char* second, std::size_t secondSize);

        int Fd = -1;
        bool Failed = false;
        PageArena::Span Borrowed; ///< the rest of a huge page, where the parse left one
        char Own[8192];           ///< otherwise
    };

    /// False, with nothing left behind, when no temporary file can be made beside the path.
    bool OpenTemporary(const struct stat* existing);

    std::string Path;
    std::string TemporaryPath; ///< empty when the file is written in place
    std::ofstream InPlace;
    StagedText Staged;
    std::ostream StagedStream{&Staged};
    std::ostream* Out = &InPlace;
    bool Committed = false;
};

} // namespace PelorinParser
