/*
 * Reads shard reports and joins them into one. Merging first checks that the shards agree in mode
 * and job total, then sorts the rows by job index. The sorted order is what makes the two later
 * passes simple: one compares neighbours to find duplicates, the other walks the indexes to find
 * gaps.
 */
#include "Merge.h"

#include "CsvReport.h"
#include "JsonReport.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace PelorinBatch {

Report ReadReport(const std::string& path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    if (extension == ".json") {
        return ReadJsonReport(path);
    }
    if (extension == ".csv") {
        return ReadCsvReport(path);
    }
    throw std::runtime_error("cannot tell the format of " + path + " (expected .json or .csv)");
}

Report MergeReports(const std::vector<Report>& shards, std::vector<size_t>* missing) {
    Report merged;
    for (const Report& shard : shards) {
        // An empty mode agrees with any other, so the first shard that has one sets it.
        if (!merged.Mode.empty() && !shard.Mode.empty() && shard.Mode != merged.Mode) {
            throw std::runtime_error("cannot merge a " + shard.Mode + " report into a " + merged.Mode + " report");
        }
        if (merged.Mode.empty()) {
            merged.Mode = shard.Mode;
        }
        // A total of 0 counts as not given and is not compared. After this check the larger value
        // is the known total, if there is one.
        if (shard.Total != 0 && merged.Total != 0 && shard.Total != merged.Total) {
            throw std::runtime_error("the shards come from different job lists (" + std::to_string(shard.Total) +
                                     " and " + std::to_string(merged.Total) + " jobs)");
        }
        merged.Total = std::max(merged.Total, shard.Total);
        merged.Jobs.insert(merged.Jobs.end(), shard.Jobs.begin(), shard.Jobs.end());
    }
    std::stable_sort(merged.Jobs.begin(), merged.Jobs.end(),
                     [](const JobRecord& a, const JobRecord& b) { return a.Index < b.Index; });
    // Equal indexes are adjacent after the sort, so comparing neighbours finds each duplicate.
    for (size_t i = 1; i < merged.Jobs.size(); ++i) {
        if (merged.Jobs[i].Index == merged.Jobs[i - 1].Index) {
            throw std::runtime_error("job " + std::to_string(merged.Jobs[i].Index) + " (" + merged.Jobs[i].Benchmark +
                                     ") is in more than one shard");
        }
    }
    // next is the lowest index not yet accounted for. Jobs 0 and 2 with a total of 5 report 1
    // here, then 3 and 4 in the loop below. With a total of 0, gaps are found just up to the
    // highest index present. missing must not be null if there may be gaps.
    size_t next = 0;
    for (const JobRecord& job : merged.Jobs) {
        for (; next < job.Index; ++next) {
            missing->push_back(next);
        }
        next = job.Index + 1;
    }
    for (; next < merged.Total; ++next) {
        missing->push_back(next);
    }
    return merged;
}

} // namespace PelorinBatch
