#pragma once

namespace PelorinParser {

/// Empties the state that the modes leave behind in the process: the sort registry and the
/// record of bound bit-vector functions, the scanner's position, condition and buffer, and the
/// last parsed program. A new process starts with all of it empty, and the tool runs one mode
/// per process; code that runs several modes in one process (tests, fuzzers) calls this between
/// them, since a second run would otherwise see the sorts of the first as already bound.
void ResetProcessState();

} // namespace PelorinParser
