/*
 * Works out the key columns for a set of jobs by gathering every key present, then taking out the
 * known ones in table order and appending the rest in sorted order.
 */
#include "Report.h"

#include <algorithm>
#include <set>

namespace PelorinBatch {

namespace {

const char* const kKnownKeys[] = {
    "set-logic", "num-of-funcs-to-synth ", "error",           "syntax-error",  "starexec-valid",
    "starexec-expected-result", "adheres", "exprs-total-size", "exprs-details", "starexec-result",
};

} // namespace

std::vector<std::string> KeyColumns(const std::vector<JobRecord>& jobs) {
    std::set<std::string> present;
    for (const JobRecord& job : jobs) {
        for (const auto& entry : job.Keys) {
            present.insert(entry.first);
        }
    }
    std::vector<std::string> columns;
    for (const char* key : kKnownKeys) {
        // Erasing a key as it is emitted keeps it from appearing again among the leftovers.
        if (present.erase(key) > 0) {
            columns.push_back(key);
        }
    }
    columns.insert(columns.end(), present.begin(), present.end());
    return columns;
}

} // namespace PelorinBatch
