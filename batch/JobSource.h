#pragma once

#include <string>
#include <vector>

namespace PelorinBatch {

/// A benchmark found on the command line, in a tree or in a list.
struct SourceFile {
    std::string Path;      ///< as the user will recognise it: the input joined with the path below it
    std::string Relative;  ///< below the folder given (the file name for a file given directly)
    std::string Directory; ///< the folder the file sits in, below the folder given
};

/// An answer with its benchmark.
struct SourcePair {
    std::string Answer;
    SourceFile Benchmark;
};

/// Every `.sl` below each directory (sorted), each file as it stands, then the files of the list.
/// Throws std::runtime_error for an input that does not exist or a list that cannot be read.
std::vector<SourceFile> FindBenchmarks(const std::vector<std::string>& inputs, const std::string& listFile);

/// Lines "answer<TAB>benchmark"; relative paths are taken relative to base. Empty lines and lines
/// starting with '#' are skipped; a line without a tab throws std::runtime_error naming it.
std::vector<SourcePair> ReadPairs(const std::string& tsvFile, const std::string& base);

/// Every benchmark below benchmarkDir, with the answer at the same place below answerDir plus suffix.
std::vector<SourcePair> PairTrees(const std::string& answerDir, const std::string& benchmarkDir,
                                  const std::string& suffix);

/// The track named by the nearest folder of path that names one ("CMPTRK_LIA", "CLIA_Track",
/// "Inv_Track", ...); empty when none does.
std::string TrackForPath(const std::string& path);

bool IsTrackName(const std::string& name);

} // namespace PelorinBatch
