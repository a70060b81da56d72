/*
 * Looks up a job's output lines by scanning Keys, where names may repeat.
 */
#include "JobRecord.h"

namespace PelorinBatch {

std::string JobRecord::Value(const std::string& key) const {
    std::string value;
    bool first = true;
    for (const auto& [name, text] : Keys) {
        if (name == key) {
            // first, not an empty value, decides on the newline: "" and "x" give "\nx".
            value += (first ? "" : "\n") + text;
            first = false;
        }
    }
    return value;
}

bool JobRecord::HasKey(const std::string& key) const {
    for (const auto& entry : Keys) {
        if (entry.first == key) {
            return true;
        }
    }
    return false;
}

} // namespace PelorinBatch
