#pragma once

#include <cstdint>

namespace PelorinParser {

/// The competition tracks a benchmark can be validated for.
enum CompTrack : int32_t {
    CMPTRK_GENERAL = 0,
    CMPTRK_INV = 1,
    CMPTRK_LIA = 2,
    CMPTRK_PBE = 3,
};

} // namespace PelorinParser
