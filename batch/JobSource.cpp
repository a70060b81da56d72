/*
 * Turns what the user names on the command line into a list of benchmarks, or of answers paired
 * with benchmarks, and derives a competition track from folder names. Directory inputs are walked
 * and sorted, single files and list entries are taken as written, and the order of the inputs is
 * kept throughout. The text files share one line reader, so comments and blank lines are treated
 * alike in lists and pairs files. Inputs that cannot be used throw std::runtime_error, except that
 * a missing list entry, benchmark of a pair or answer is not looked for here.
 */
#include "JobSource.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace PelorinBatch {

namespace {

const char* const kTrackNames[] = {"CMPTRK_GENERAL", "CMPTRK_INV", "CMPTRK_LIA", "CMPTRK_PBE"};

/// Folder names of the competition's benchmark sets, by the start of their lower-case name.
const std::pair<const char*, const char*> kTrackFolders[] = {
    {"clia", "CMPTRK_LIA"}, {"lia", "CMPTRK_LIA"}, {"general", "CMPTRK_GENERAL"},
    {"inv", "CMPTRK_INV"},  {"pbe", "CMPTRK_PBE"},
};

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char may hold in non-ASCII names.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// An exact track name wins; otherwise the lower-case folder name is matched by its start.
// "CLIA_Track" becomes "clia_track", starts with "clia" and gives CMPTRK_LIA. An empty result
// means the folder names no track.
std::string TrackOfFolder(const std::string& folder) {
    if (IsTrackName(folder)) {
        return folder;
    }
    const std::string lower = Lower(folder);
    for (const auto& [prefix, track] : kTrackFolders) {
        // Searching backwards from position 0 can match just at the start, so "my_inv" does not
        // count as "inv".
        if (lower.rfind(prefix, 0) == 0) {
            return track;
        }
    }
    return "";
}

// Gives the folder to report for a file below root: "a/b.sl" gives "a", while "b.sl" directly in
// root has no parent and gives root's own name. "." remains when root has no name either, as for
// "/".
std::string ParentOrSelf(const fs::path& relative, const fs::path& root) {
    std::string parent = relative.parent_path().generic_string();
    if (!parent.empty()) {
        return parent;
    }
    std::string name = fs::path(root).lexically_normal().filename().generic_string();
    // A root written with a trailing slash, such as "bench/", has an empty file name; its parent
    // path "bench" supplies the name.
    if (name.empty()) {
        name = fs::path(root).lexically_normal().parent_path().filename().generic_string();
    }
    return name.empty() ? "." : name;
}

/// The `.sl` files below root, in byte order of their relative paths.
std::vector<fs::path> SlFilesBelow(const fs::path& root) {
    std::vector<fs::path> found;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied);
         it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_regular_file() && it->path().extension() == ".sl") {
            found.push_back(it->path().lexically_relative(root));
        }
    }
    // Directory iteration has no defined order, and job numbers are later given by position, so
    // the sort keeps them the same from run to run on the same tree.
    std::sort(found.begin(), found.end());
    return found;
}

void AddTree(const fs::path& root, std::vector<SourceFile>& files) {
    for (const fs::path& relative : SlFilesBelow(root)) {
        files.push_back({(root / relative).generic_string(), relative.generic_string(), ParentOrSelf(relative, root)});
    }
}

// The path stays exactly as typed and is not checked for existence. A bare "x.sl" gets "." as its
// directory.
SourceFile FileAsGiven(const std::string& path) {
    fs::path given(path);
    std::string directory = given.parent_path().generic_string();
    return {path, given.filename().generic_string(), directory.empty() ? "." : directory};
}

std::vector<std::string> ReadLines(const std::string& file, const char* what) {
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error(std::string("cannot read ") + what + " " + file);
    }
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // Files with Windows line ends leave a '\r' behind getline. It goes before the emptiness
        // test, so that a line holding nothing else is dropped too.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line[0] != '#') {
            lines.push_back(line);
        }
    }
    return lines;
}

} // namespace

bool IsTrackName(const std::string& name) {
    return std::find(std::begin(kTrackNames), std::end(kTrackNames), name) != std::end(kTrackNames);
}

std::string TrackForPath(const std::string& path) {
    // The file's own name is left out, so a benchmark called "inv1.sl" does not name a track by
    // itself.
    fs::path at = fs::path(path).parent_path();
    std::error_code error;
    // Making the path absolute lets a run started inside a track folder find that folder's name.
    // If it fails, the path as given is searched.
    fs::path absolute = fs::absolute(at, error);
    if (!error) {
        at = absolute.lexically_normal();
    }
    // Climbs from the innermost folder, so for "/b/Inv_Track/LIA/x.sl" the nearer "LIA" decides.
    // The root has to end the loop because its parent is itself.
    for (; !at.empty() && at != at.root_path(); at = at.parent_path()) {
        std::string track = TrackOfFolder(at.filename().string());
        if (!track.empty()) {
            return track;
        }
    }
    return "";
}

std::vector<SourceFile> FindBenchmarks(const std::vector<std::string>& inputs, const std::string& listFile) {
    std::vector<SourceFile> files;
    for (const std::string& input : inputs) {
        std::error_code error;
        // The error_code form reports a missing input through the status instead of throwing, so
        // the message below can name the input.
        const fs::file_status status = fs::status(input, error);
        if (fs::is_directory(status)) {
            AddTree(input, files);
        } else if (fs::exists(status)) {
            files.push_back(FileAsGiven(input));
        } else {
            throw std::runtime_error("no such file or directory: " + input);
        }
    }
    if (!listFile.empty()) {
        // A listed file that is missing becomes a row of the report, not the end of the batch.
        for (const std::string& line : ReadLines(listFile, "list")) {
            files.push_back(FileAsGiven(line));
        }
    }
    return files;
}

std::vector<SourcePair> ReadPairs(const std::string& tsvFile, const std::string& base) {
    // Without a base, paths start from the folder of the TSV file. For a bare "pairs.tsv" that
    // folder is empty, and resolve leaves the paths relative to the working directory.
    const fs::path root = base.empty() ? fs::path(tsvFile).parent_path() : fs::path(base);
    auto resolve = [&root](const std::string& path) {
        return fs::path(path).is_absolute() || root.empty() ? path : (root / path).generic_string();
    };
    std::vector<SourcePair> pairs;
    for (const std::string& line : ReadLines(tsvFile, "pairs file")) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            throw std::runtime_error(tsvFile + ": no tab between answer and benchmark in: " + line);
        }
        // The line is split at its first tab, so a later tab stays in the benchmark path. Relative
        // and Directory come from the path as written, and Path from the resolved one.
        const std::string benchmark = line.substr(tab + 1);
        SourceFile file{resolve(benchmark), benchmark, fs::path(benchmark).parent_path().generic_string()};
        if (file.Directory.empty()) {
            file.Directory = ".";
        }
        pairs.push_back({resolve(line.substr(0, tab)), file});
    }
    return pairs;
}

std::vector<SourcePair> PairTrees(const std::string& answerDir, const std::string& benchmarkDir,
                                  const std::string& suffix) {
    for (const std::string* dir : {&answerDir, &benchmarkDir}) {
        if (!fs::is_directory(*dir)) {
            throw std::runtime_error("not a directory: " + *dir);
        }
    }
    std::vector<SourceFile> benchmarks;
    AddTree(benchmarkDir, benchmarks);
    std::vector<SourcePair> pairs;
    for (SourceFile& benchmark : benchmarks) {
        // With answer folder "out", benchmark "a/b.sl" and suffix ".txt" the answer is
        // "out/a/b.sl.txt". The name has to be built before the benchmark is moved into the pair.
        std::string answer = (fs::path(answerDir) / benchmark.Relative).generic_string() + suffix;
        pairs.push_back({answer, std::move(benchmark)});
    }
    return pairs;
}

} // namespace PelorinBatch
