/*
 * Runs one mode per process, chosen by how many arguments follow the program name. Three parse a
 * file and print it, and two either validate a benchmark against a track or post-process a
 * solver's answer. Run returns 0 on both of its paths, even after the usage text or an error that
 * PostProcess prints, so another status comes from a ProcessExit, which main turns into the return
 * value.
 */
#include "Clean.h"
#include "PelorinParser.h"
#include "PelorinParserException.h"
#include "SygusGrmrChecker.h"
#include "SygusParser.h"
#include "TrackValidation.h"
#include "WorkFiles.h"

#include <cstring>
#include <exception>
#include <iostream>

using namespace PelorinParser;

namespace {

struct TrackName {
    const char* Name;
    CompTrack Track;
};

// Compared in this order, whole string, case-sensitive.
const TrackName kTracks[] = {
    {"CMPTRK_GENERAL", CMPTRK_GENERAL},
    {"CMPTRK_INV", CMPTRK_INV},
    {"CMPTRK_LIA", CMPTRK_LIA},
    {"CMPTRK_PBE", CMPTRK_PBE},
};

void PrintUsage() {
    std::cerr << "Expecting 2 arguments (benchmark, track) for track valdiation " << std::endl
              << "              where track in {CMPTRK_INV, CMPTRK_LIA, CMPTRK_GENERAL, CMPTRK_PBE}, " << std::endl
              << "          2 arguments (solvers-out, benchmark) for post-processing, and " << std::endl
              << "          3 arguments (input, output, compile) for parsing / compiling to core SyGuS " << std::endl
              << "              where compile in {true,false}. " << std::endl;
}

void PostProcess(const char* solversOut, const char* benchmark) {
    try {
        // A query left by an earlier run would be verified as if this run had written it.
        RemoveQueryFile();
        clean(solversOut, kCleanedSolverOutput);
        clean(benchmark, kCleanedBenchmark);
        SygusGrmrChecker();
    } catch (const std::exception& e) {
        std::cout << ErrorText(e) << std::endl;
    }
}

int Run(int argc, char** argv) {
    if (argc == 3) {
        // Only the exact word "true" turns compiling on; "True" or "1" counts as false.
        SygusParser(argv[0], argv[1], std::strcmp(argv[2], "true") == 0);
    } else if (argc == 2) {
        for (const TrackName& track : kTracks) {
            // The track table is tried before post-processing, so a benchmark file named exactly
            // CMPTRK_LIA is taken for a track, while "./CMPTRK_LIA" matches no entry and goes to
            // PostProcess.
            if (std::strcmp(argv[1], track.Name) == 0) {
                ValidateTrack(argv[0], track.Track);
                return 0;
            }
        }
        PostProcess(argv[0], argv[1]);
    } else {
        PrintUsage();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
#ifndef PELORIN_SANITIZE
    ::PelorinParser::PelorinParser::LeaveToProcessExit();
#endif
    try {
        return Run(argc - 1, argv + 1);
    } catch (const ProcessExit& exit) {
        // The front end has written its report; the stack is unwound so nothing leaks.
        return exit.Status;
    }
}
