/*
 * Parses a benchmark, gathers facts about it by visiting the program, and prints whether it fits
 * the rules of a competition track. The visit has to come before PrintVerdict, which reads the
 * flags it fills in. Each rule is a table row joining a track, a predicate and the line printed
 * when the predicate is false. A standard exception on the way also becomes an invalid verdict on
 * standard output, so the caller learns the outcome only from the text.
 */
#include "TrackValidation.h"

#include "ASTCmd.h"
#include "InVisitor.h"
#include "PelorinParser.h"
#include "PelorinParserException.h"

#include <exception>
#include <iostream>

namespace PelorinParser {

namespace {

struct TrackCheck {
    CompTrack Track;
    bool (*Passes)(const InVisitor& facts);
    const char* ErrorLine;
};

bool NoSynthInv(const InVisitor& facts) { return !facts.HasSynthInv; }
bool NoGrammar(const InVisitor& facts) { return !facts.HasGrammar; }
// The name must match exactly, so a logic such as NIA or SLIA fails.
bool IsLia(const InVisitor& facts) { return facts.GetLogicName() == "LIA"; }
bool HasInvConstraint(const InVisitor& facts) { return facts.HasInvConstraint; }
bool OnlyExamples(const InVisitor& facts) { return !facts.HasNonExampleConstraint; }
bool IsSliaOrBv(const InVisitor& facts) {
    const std::string logic = facts.GetLogicName();
    return logic == "SLIA" || logic == "BV";
}

// The checks of each track in the order they are tried; the first that fails is the verdict.
const TrackCheck kTrackChecks[] = {
    {CMPTRK_GENERAL, NoSynthInv, "error=synth-inv command is not allowed in the general track."},
    {CMPTRK_INV, IsLia, "error=only LIA logic is allowed in invariant synthesis track."},
    {CMPTRK_INV, NoGrammar, "error=no syntactic restrictions are allowed in invariant synthesis track."},
    {CMPTRK_INV, HasInvConstraint, "error=invariant synthesis track demands an inv-constraint command."},
    {CMPTRK_LIA, IsLia, "error=only LIA logic is allowed in Conditional Linear Arithmetic track."},
    {CMPTRK_LIA, NoGrammar, "error=no syntactic restrictions are allowed in Conditional Linear Arithmetic track."},
    {CMPTRK_LIA, NoSynthInv, "error=synth-inv command is not allowed in the Conditional Linear Arithmetic track."},
    {CMPTRK_PBE, OnlyExamples, "error=only example constrained are allowed in the PBE track."},
    {CMPTRK_PBE, IsSliaOrBv, "error=only SLIA and BV logics are allowed in the PBE track."},
    {CMPTRK_PBE, NoSynthInv, "error=synth-inv command is not allowed in the PBE track."},
};

void PrintVerdict(const InVisitor& facts, CompTrack track, std::ostream& out) {
    out << "set-logic=" << facts.SetLogicText << std::endl;
    // Applies to every track and comes ahead of the table, so such a benchmark gets this error and
    // no track error.
    if (facts.NumFunsToSynth == 0) {
        out << "error= no functions to synthesize" << std::endl << "starexec-valid=false" << std::endl;
        return;
    }
    out << "num-of-funcs-to-synth =" << facts.NumFunsToSynth << std::endl;
    // For a PBE benchmark in LIA with only example constraints, the first PBE row passes,
    // IsSliaOrBv fails and its line is printed; the synth-inv row is not reached. A track without
    // rows would fall through to the valid verdict.
    for (const TrackCheck& check : kTrackChecks) {
        if (check.Track == track && !check.Passes(facts)) {
            out << check.ErrorLine << std::endl << "starexec-valid=false" << std::endl;
            return;
        }
    }
    out << "starexec-valid=true" << std::endl << "starexec-expected-result=correct" << std::endl;
}

} // namespace

void ValidateTrack(const std::string& benchmarkPath, CompTrack track) {
    try {
        PelorinParser parser;
        parser(benchmarkPath, false);
        SymbolTable* table = parser.GetSymbolTable();
        Program* program = parser.GetProgram();
        InVisitor facts(std::cout, table, track);
        program->Accept(&facts);
        PrintVerdict(facts, track, std::cout);
    } catch (const std::exception& e) {
        // Covers failures while visiting as well as while parsing, all under the syntax-error
        // label. Exceptions not derived from std::exception leave the function.
        std::cout << "starexec-valid=false" << std::endl << "syntax-error={" << ErrorText(e) << "}" << std::endl;
    }
}

} // namespace PelorinParser
