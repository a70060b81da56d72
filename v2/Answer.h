#pragma once

#include <cstddef>
#include <set>
#include <string>

namespace PelorinParser {

/// Bounds on an answer once its lets are expanded: sharing can make the tree exponentially
/// larger than the text, and pelorin's reader refuses deeper nesting than this anyway.
struct AnswerLimits {
    size_t MaxNodes = 1000000;
    size_t MaxDepth = 1000;
};

/// The version-1 text of a version-2 solver's answers: the define-funs out of their list,
/// (- N) as the literal -N, strings functions under their version-1 names, and lets expanded
/// except in the answers of functions named in keepLets. Other output (sat, fail, errors) is
/// dropped. Throws a PelorinParserException for unreadable text or an answer past the limits.
std::string V1AnswerText(const std::string& v2Text, const std::set<std::string>& keepLets,
                         const AnswerLimits& limits = AnswerLimits());

/// The functions of a benchmark whose grammar offers let terms; their answers are graded as
/// written. Throws the parse mode's errors for a benchmark that does not check.
std::set<std::string> FunctionsWithLetGrammars(const std::string& benchmarkPath);

/// Reads a version-2 solver's output (raw or as the cluster captured it) and writes its answers
/// as version-1 text to outputPath. With a benchmark, an answer to a function whose grammar
/// offers lets keeps its lets if it keeps to the grammar that way.
void ConvertAnswer(const std::string& inputPath, const std::string& outputPath, const std::string& benchmarkPath);

} // namespace PelorinParser
