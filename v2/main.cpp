#include "Answer.h"
#include "Convert.h"
#include "PelorinParserException.h"

#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>
#include <string>

using namespace PelorinParser;

namespace {

/// Errors go to standard output in the words of the parse mode; the status tells callers
/// that the run failed.
int Report(const std::exception& e) {
    std::cout << e.what() << std::endl;
    return 1;
}

int Run(int argc, char** argv) {
    CLI::App app{"Bridges SyGuS version 1 benchmarks and version 2 solvers.", "pelorin-v2"};
    app.require_subcommand(1);

    std::string convertIn, convertOut;
    CLI::App* convert = app.add_subcommand("convert", "Check a version-1 benchmark and write it in version 2.");
    convert->add_option("IN", convertIn, "version-1 benchmark")->required();
    convert->add_option("OUT", convertOut, "version-2 benchmark to write")->required();

    std::string answerIn, answerOut, answerBenchmark;
    CLI::App* answer = app.add_subcommand("answer", "Write a version-2 solver's answers as version-1 answers.");
    answer->add_option("IN", answerIn, "the solver's output, raw or as captured")->required();
    answer->add_option("OUT", answerOut, "version-1 answers to write")->required();
    answer->add_option("BENCHMARK", answerBenchmark,
                       "the version-1 benchmark; lets that its grammars offer are kept as written");

    CLI11_PARSE(app, argc, argv);

    try {
        if (convert->parsed()) {
            ConvertToV2(convertIn, convertOut);
        } else if (answer->parsed()) {
            ConvertAnswer(answerIn, answerOut, answerBenchmark);
        }
    } catch (const std::exception& e) {
        return Report(e);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const ProcessExit& exit) {
        // The front end has written its report; the stack is unwound so nothing leaks.
        return exit.Status;
    }
}
