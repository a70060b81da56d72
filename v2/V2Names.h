#pragma once

#include <string>

namespace PelorinParser {

/// The version-2 name of a theory symbol that the strings theory renamed (str.to.int is
/// str.to_int); any other name comes back as it is.
const std::string& V2Name(const std::string& v1Name);

/// The version-1 name of a renamed strings symbol; any other name comes back as it is.
const std::string& V1Name(const std::string& v2Name);

} // namespace PelorinParser
