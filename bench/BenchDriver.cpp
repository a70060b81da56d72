// Runs the calls of a plan interleaved, one process each as the cluster starts them, and prints
// medians, the ratios of pelorin to the floor and to cvc4's parser, the worst file per mode and
// the peak memory. A measurement, never a test.
//
//   pelorin_bench PLAN ROUNDS ANSWER_ROUNDS
//
// Each line of PLAN is tab-separated: mode, file, bytes, tool, then the command and its
// arguments. Lines of one mode and file form a case; the tools of a case run right after one
// another, in every order in turn, so that a slow spell of the machine hits every tool alike and
// each tool follows each other as often (turning one order by one each round would start pelorin
// right after cvc4, whose large process leaves the caches cold, two rounds in three, and the floor
// right after pelorin). Mode "post-processing" cases are run ANSWER_ROUNDS times, all others ROUNDS times;
// the answers that look worst after those few calls are then called up to ROUNDS times.
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kPostProcessing = "post-processing";
const char* const kPelorin = "pelorin";
const char* const kFloor = "floor";
const char* const kCvc4 = "cvc4";

struct Call {
    std::string Tool;
    std::vector<std::string> Argv;
    std::vector<double> Millis;
    long PeakKB = 0;
    int Failures = 0;
};

struct Case {
    std::string Mode;
    std::string File;
    long Bytes = 0;
    std::vector<Call> Calls;

    const Call* Find(const std::string& tool) const {
        for (const Call& call : Calls) {
            if (call.Tool == tool && !call.Millis.empty()) {
                return &call;
            }
        }
        return nullptr;
    }
};

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) {
        fields.push_back(field);
    }
    return fields;
}

std::vector<Case> ReadPlan(const char* path) {
    std::ifstream in(path);
    std::vector<Case> cases;
    std::map<std::string, size_t> index;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields = SplitTabs(line);
        if (fields.size() < 5) {
            continue;
        }
        const std::string key = fields[0] + '\t' + fields[1];
        auto found = index.find(key);
        if (found == index.end()) {
            found = index.emplace(key, cases.size()).first;
            cases.push_back(Case{fields[0], fields[1], std::atol(fields[2].c_str()), {}});
        }
        cases[found->second].Calls.push_back(Call{fields[3], {fields.begin() + 4, fields.end()}, {}, 0, 0});
    }
    return cases;
}

/// One call with standard output and error on /dev/null and 30 s of CPU at most.
void RunOnce(Call& call) {
    std::vector<char*> argv;
    for (std::string& arg : call.Argv) {
        argv.push_back(&arg[0]);
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit cpu{30, 30};
        setrlimit(RLIMIT_CPU, &cpu);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    call.Millis.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    call.PeakKB = std::max(call.PeakKB, usage.ru_maxrss);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ++call.Failures;
    }
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Ratio {
    double Value;
    const Case* Of;
};

/// Median and worst of pelorin's median time over another tool's, per case. A file that the
/// other tool rejects is left out: cvc4 stops early on what its reader does not take.
void PrintRatios(const std::string& label, const std::vector<const Case*>& cases, const std::string& other) {
    std::vector<Ratio> ratios;
    size_t rejected = 0;
    for (const Case* c : cases) {
        const Call* pelorin = c->Find(kPelorin);
        const Call* base = c->Find(other);
        if (base != nullptr && base->Failures > 0) {
            ++rejected;
        } else if (pelorin != nullptr && base != nullptr && Median(base->Millis) > 0) {
            ratios.push_back({Median(pelorin->Millis) / Median(base->Millis), c});
        }
    }
    if (ratios.empty()) {
        return;
    }
    std::vector<double> values;
    for (const Ratio& r : ratios) {
        values.push_back(r.Value);
    }
    const Ratio worst = *std::max_element(ratios.begin(), ratios.end(),
                                          [](const Ratio& a, const Ratio& b) { return a.Value < b.Value; });
    std::printf("  %-30s median %6.2f  worst %6.2f  (%s, %ld bytes; %zu files", label.c_str(), Median(values),
                worst.Value, worst.Of->File.c_str(), worst.Of->Bytes, ratios.size());
    std::printf(rejected > 0 ? ", %zu rejected by %s)\n" : ")\n", rejected, other.c_str());
}

/// Pelorin's median over the other tool's for one case; 0 where either is missing or the other
/// tool rejected the file.
double RatioOf(const Case& c, const std::string& other) {
    const Call* pelorin = c.Find(kPelorin);
    const Call* base = c.Find(other);
    if (pelorin == nullptr || base == nullptr || base->Failures > 0 || Median(base->Millis) <= 0) {
        return 0;
    }
    return Median(pelorin->Millis) / Median(base->Millis);
}

/// The place in a case's calls of the call to make i-th in the given round: the rounds go through
/// every order of the calls.
size_t CallOfRound(size_t calls, int round, size_t i) {
    static std::map<size_t, std::vector<std::vector<size_t>>> orders;
    std::vector<std::vector<size_t>>& all = orders[calls];
    if (all.empty()) {
        std::vector<size_t> order(calls);
        for (size_t k = 0; k < calls; ++k) {
            order[k] = k;
        }
        do {
            all.push_back(order);
        } while (std::next_permutation(order.begin(), order.end()));
    }
    return all[static_cast<size_t>(round) % all.size()][i];
}

/// The answers that look worst after their few calls, against the floor and against cvc4 (all
/// files, and files over 50 KB): a median of three calls is often a slow spell of the machine, so
/// these are called again until they have as many calls as a sample case, before the worst file
/// is named. Returns how many answers were called again.
size_t RemeasureWorstAnswers(std::vector<Case>& cases, int rounds, int answerRounds) {
    const size_t kCandidates = 5;
    std::vector<Case*> chosen;
    auto choose = [&](const std::string& other, bool largeOnly) {
        std::vector<std::pair<double, Case*>> ranked;
        for (Case& c : cases) {
            if (c.Mode == kPostProcessing && (!largeOnly || c.Bytes > 50 * 1024)) {
                ranked.emplace_back(RatioOf(c, other), &c);
            }
        }
        const size_t n = std::min(kCandidates, ranked.size());
        std::partial_sort(ranked.begin(), ranked.begin() + n, ranked.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
        for (size_t i = 0; i < n; ++i) {
            if (std::find(chosen.begin(), chosen.end(), ranked[i].second) == chosen.end()) {
                chosen.push_back(ranked[i].second);
            }
        }
    };
    choose(kFloor, false);
    choose(kCvc4, false);
    choose(kCvc4, true);
    for (int round = answerRounds; round < rounds; ++round) {
        for (Case* c : chosen) {
            for (size_t i = 0; i < c->Calls.size(); ++i) {
                RunOnce(c->Calls[CallOfRound(c->Calls.size(), round, i)]);
            }
        }
    }
    return rounds > answerRounds ? chosen.size() : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: pelorin_bench PLAN ROUNDS ANSWER_ROUNDS\n";
        return 2;
    }
    std::vector<Case> cases = ReadPlan(argv[1]);
    const int rounds = std::atoi(argv[2]);
    const int answerRounds = std::atoi(argv[3]);
    const int most = std::max(rounds, answerRounds);
    for (int round = 0; round < most; ++round) {
        for (Case& c : cases) {
            if (round >= (c.Mode == kPostProcessing ? answerRounds : rounds)) {
                continue;
            }
            for (size_t i = 0; i < c.Calls.size(); ++i) {
                RunOnce(c.Calls[CallOfRound(c.Calls.size(), round, i)]);
            }
        }
    }

    const size_t remeasured = RemeasureWorstAnswers(cases, rounds, answerRounds);

    std::map<std::string, std::vector<const Case*>> byMode;
    std::vector<std::string> modes;
    for (const Case& c : cases) {
        if (byMode[c.Mode].empty()) {
            modes.push_back(c.Mode);
        }
        byMode[c.Mode].push_back(&c);
    }

    std::printf("%-16s %-44s %8s %9s %9s %9s %7s %7s %8s\n", "mode", "file", "bytes", "pelorin", "floor", "cvc4",
                "/floor", "/cvc4", "peak KB");
    for (const std::string& mode : modes) {
        if (mode == kPostProcessing) {
            continue;
        }
        for (const Case* c : byMode[mode]) {
            const Call* pelorin = c->Find(kPelorin);
            const Call* floor = c->Find(kFloor);
            const Call* cvc4 = c->Find(kCvc4);
            const double p = pelorin ? Median(pelorin->Millis) : 0;
            const double f = floor ? Median(floor->Millis) : 0;
            const double v = cvc4 ? Median(cvc4->Millis) : 0;
            std::printf("%-16s %-44s %8ld %9.3f %9.3f %9.3f %7.2f %7.2f %8ld\n", mode.c_str(), c->File.c_str(),
                        c->Bytes, p, f, v, f > 0 ? p / f : 0, v > 0 ? p / v : 0, pelorin ? pelorin->PeakKB : 0);
        }
    }
    std::printf("(milliseconds: medians of %d interleaved calls per tool)\n\n", rounds);

    std::printf("pelorin / floor\n");
    for (const std::string& mode : modes) {
        PrintRatios(mode, byMode[mode], kFloor);
    }
    std::printf("pelorin / cvc4 --parse-only\n");
    std::vector<const Case*> all;
    std::vector<const Case*> large;
    for (const Case& c : cases) {
        all.push_back(&c);
        if (c.Bytes > 50 * 1024) {
            large.push_back(&c);
        }
    }
    for (const std::string& mode : modes) {
        PrintRatios(mode, byMode[mode], kCvc4);
    }
    PrintRatios("any mode", all, kCvc4);
    PrintRatios("any mode, files over 50 KB", large, kCvc4);

    const std::vector<const Case*>& answers = byMode[kPostProcessing];
    if (!answers.empty()) {
        double total = 0;
        for (const Case* c : answers) {
            if (const Call* pelorin = c->Find(kPelorin)) {
                total += Median(pelorin->Millis);
            }
        }
        std::printf("\n%zu real answers post-processed, one process each: %.2f s (median of %d rounds per answer)\n",
                    answers.size(), total / 1000, answerRounds);
        if (remeasured > 0) {
            std::printf("(the %zu answers that looked worst after %d calls were called %d times before the worst was named)\n",
                        remeasured, answerRounds, rounds);
        }
    }

    std::vector<double> peaks;
    const Case* heaviest = nullptr;
    long heaviestKB = 0;
    std::map<std::string, int> failures;
    for (const Case& c : cases) {
        for (const Call& call : c.Calls) {
            failures[call.Tool] += call.Failures;
            if (call.Tool != kPelorin) {
                continue;
            }
            peaks.push_back(static_cast<double>(call.PeakKB));
            if (call.PeakKB > heaviestKB) {
                heaviestKB = call.PeakKB;
                heaviest = &c;
            }
        }
    }
    if (heaviest != nullptr) {
        std::printf("peak memory of pelorin: %.1f MB median, %.1f MB most (%s, %s)\n", Median(peaks) / 1024,
                    static_cast<double>(heaviestKB) / 1024, heaviest->Mode.c_str(), heaviest->File.c_str());
    }
    for (const auto& tool : failures) {
        if (tool.second > 0) {
            std::printf("calls of %s that did not exit with 0: %d\n", tool.first.c_str(), tool.second);
        }
    }
    return 0;
}
