#pragma once

namespace PelorinParser {

// The fixed names of post-processing's work files, in the current working directory.
constexpr const char* kCleanedSolverOutput = "__sygus_solversout_cleaned.sl";
constexpr const char* kCleanedBenchmark = "__sygus_benchmark_cleaned.sl";
constexpr const char* kCompiledBenchmark = "__sygus_benchmark";
constexpr const char* kQueryFile = "__sygus_grmrchecker_output.smt";

} // namespace PelorinParser
