#pragma once

#include <string>

namespace PelorinParser {

class Program;

/// The logic to name in the version-2 text: the theories of the benchmark's own logic together
/// with those of every sort it uses, spelled as SMT-LIB logics are (ALIA, BVLIA, SLIA, LRA).
/// Version-1 readers let a benchmark of logic BV use integers, and knew the names Reals and
/// Arrays; version-2 solvers refuse all three.
std::string V2Logic(const std::string& v1Logic, const Program& program);

} // namespace PelorinParser
