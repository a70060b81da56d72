/*
 * Prints a report as plain text tables: jobs per verdict, verdicts per directory and, if any job
 * was verified, jobs per verifier answer. PrintSummary tallies the jobs first, and the verdict
 * tally then also fixes the column order of the directory table. Column widths are worked out
 * before a table's first row is written, since they depend on its longest label.
 */
#include "Summary.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <vector>

namespace PelorinBatch {

namespace {

/// Labels in order of first appearance, each with its count.
struct Tally {
    std::vector<std::string> Order;
    std::map<std::string, size_t> Counts;

    void Add(const std::string& label) {
        // Indexing creates a missing count as 0, so the test holds only at a label's first
        // appearance. Each label in Order therefore has an entry in Counts, which the at() in
        // PrintCounts relies on.
        if (Counts[label]++ == 0) {
            Order.push_back(label);
        }
    }
};

size_t WidestLabel(const std::vector<std::string>& labels, size_t least) {
    size_t width = least;
    for (const std::string& label : labels) {
        width = std::max(width, label.size());
    }
    return width;
}

void PrintCounts(const char* title, const Tally& tally, size_t total, std::ostream& out) {
    // The floor of 5 is the length of "total", the label of the last row.
    const size_t width = WidestLabel(tally.Order, std::max<size_t>(5, std::char_traits<char>::length(title)));
    out << std::left << std::setw(width) << title << "  " << std::right << std::setw(6) << "jobs" << "\n";
    for (const std::string& label : tally.Order) {
        out << std::left << std::setw(width) << label << "  " << std::right << std::setw(6)
            << tally.Counts.at(label) << "\n";
    }
    out << std::left << std::setw(width) << "total" << "  " << std::right << std::setw(6) << total << "\n";
}

void PrintByDirectory(const Report& report, const Tally& verdicts, std::ostream& out) {
    std::vector<std::string> directories;
    std::map<std::string, std::map<std::string, size_t>> counts;
    for (const JobRecord& job : report.Jobs) {
        // This lookup must come before the increment below, which creates the entry; otherwise no
        // directory would be listed.
        if (counts.find(job.Directory) == counts.end()) {
            directories.push_back(job.Directory);
        }
        ++counts[job.Directory][job.Verdict];
    }
    std::sort(directories.begin(), directories.end());
    // The floor of 9 is the length of the "directory" heading.
    const size_t width = WidestLabel(directories, 9);
    out << std::left << std::setw(width) << "directory";
    for (const std::string& verdict : verdicts.Order) {
        out << "  " << std::right << std::setw(std::max<size_t>(verdict.size(), 5)) << verdict;
    }
    out << "\n";
    for (const std::string& directory : directories) {
        out << std::left << std::setw(width) << directory;
        for (const std::string& verdict : verdicts.Order) {
            auto found = counts[directory].find(verdict);
            // The width expression has to match the one in the heading row, or the columns drift
            // apart. A verdict that a directory never had prints as 0.
            out << "  " << std::right << std::setw(std::max<size_t>(verdict.size(), 5))
                << (found == counts[directory].end() ? 0 : found->second);
        }
        out << "\n";
    }
}

} // namespace

void PrintSummary(const Report& report, std::ostream& out) {
    Tally verdicts, verified;
    for (const JobRecord& job : report.Jobs) {
        verdicts.Add(job.Verdict);
        if (!job.Verify.empty()) {
            verified.Add(job.Verify);
        }
    }
    PrintCounts("verdict", verdicts, report.Jobs.size(), out);
    out << "\n";
    PrintByDirectory(report, verdicts, out);
    if (!verified.Order.empty()) {
        out << "\n";
        // Jobs without a verifier answer are not in this tally, so the total is summed from it
        // instead of taken from the number of jobs.
        size_t total = 0;
        for (const auto& entry : verified.Counts) {
            total += entry.second;
        }
        PrintCounts("verifier", verified, total, out);
    }
}

} // namespace PelorinBatch
