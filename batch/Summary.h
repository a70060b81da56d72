#pragma once

#include "Report.h"

#include <ostream>

namespace PelorinBatch {

/// The table printed at the end of a batch: jobs per verdict, then per directory and verdict, then
/// the verifier's answers when there are any.
void PrintSummary(const Report& report, std::ostream& out);

} // namespace PelorinBatch
