#pragma once

#include "Modes.h"

namespace PelorinBatch {

/// The converted benchmark a convert job leaves in its directory.
extern const char* const kConvertedFile;

/// Runs pelorin-v2 convert on the job's benchmark: "converted", "no-v2-form" (a construct that
/// version 2 cannot express), "check-error" or "syntax-error" as pelorin would give them.
Step ConvertStep();

/// Lets cvc5 parse the converted file (convert --check): a file it refuses is "cvc5-rejects".
Step Cvc5ParseStep();

/// Reads a version-2 answer with pelorin-v2 answer into the version-1 file that the post step
/// grades; an answer it cannot read is "answer-error".
Step V2AnswerStep();

/// The version-1 answer that V2AnswerStep leaves in the job's directory.
extern const char* const kV1AnswerFile;

} // namespace PelorinBatch
