#pragma once

#include <fstream>
#include <ostream>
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

    std::ostream& Stream() { return Out; }

    /// Closes the file and puts it in place. Throws a PelorinParserException, "Could not write
    /// output file" and the quoted path, if any byte could not be written.
    void Commit();

private:
    /// False, with nothing left behind, when no temporary file can be made beside the path.
    bool OpenTemporary(const struct stat* existing);

    std::string Path;
    std::string TemporaryPath; ///< empty when the file is written in place
    std::ofstream Out;
    bool Committed = false;
};

} // namespace PelorinParser
