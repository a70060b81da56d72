#pragma once

#include "ASTVisitorBase.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace PelorinParser {

class GTerm;
class Term;
class SortExpr;
class SymbolTable;

/// Decides whether the body of one solution can be derived from the grammar of its synth-fun,
/// from the non-terminal "Start", by a depth-first search over the alternatives in grammar
/// order. NumMatched counts every term node matched on the way, including matches inside
/// alternatives that were later abandoned: that count is the size reported for the solution.
class GrammarVisitor final : public ASTVisitorBase {
public:
    /// Starts at "Start"; VarMap maps each synth-fun argument to the solution's argument at the
    /// same position.
    GrammarVisitor(std::ostream& out, SymbolTable* symbolTable, const SynthFunCmd* synthFun,
                   const FunDefCmd* solution);
    /// Flushes Out.
    ~GrammarVisitor() override;
    GrammarVisitor(const GrammarVisitor&) = delete;
    GrammarVisitor& operator=(const GrammarVisitor&) = delete;

    /// Matches term against the non-terminal or symbol that CurGTerm (a SymbolGTerm) names.
    /// Without any grammar every term adheres and each of its nodes counts once.
    bool AdheresToGrammar(const Term* term);

    void VisitProgram(const Program* node) override;
    void VisitFunDefCmd(const FunDefCmd* node) override;
    void VisitFunDeclCmd(const FunDeclCmd* node) override;
    void VisitSynthFunCmd(const SynthFunCmd* node) override;
    void VisitSortDefCmd(const SortDefCmd* node) override;
    void VisitSetOptsCmd(const SetOptsCmd* node) override;
    void VisitVarDeclCmd(const VarDeclCmd* node) override;
    void VisitConstraintCmd(const ConstraintCmd* node) override;
    void VisitSetLogicCmd(const SetLogicCmd* node) override;
    void VisitCheckSynthCmd(const CheckSynthCmd* node) override;
    void VisitArgSortPair(const ArgSortPair* node) override;
    void VisitIntSortExpr(const IntSortExpr* node) override;
    void VisitBVSortExpr(const BVSortExpr* node) override;
    void VisitNamedSortExpr(const NamedSortExpr* node) override;
    void VisitArraySortExpr(const ArraySortExpr* node) override;
    void VisitRealSortExpr(const RealSortExpr* node) override;
    void VisitFunSortExpr(const FunSortExpr* node) override;
    void VisitBoolSortExpr(const BoolSortExpr* node) override;
    void VisitEnumSortExpr(const EnumSortExpr* node) override;
    void VisitStringSortExpr(const StringSortExpr* node) override;
    void VisitLetBindingTerm(const LetBindingTerm* node) override;
    void VisitFunTerm(const FunTerm* node) override;
    void VisitLiteralTerm(const LiteralTerm* node) override;
    void VisitSymbolTerm(const SymbolTerm* node) override;
    void VisitLetTerm(const LetTerm* node) override;
    void VisitLetBindingGTerm(const LetBindingGTerm* node) override;
    void VisitFunGTerm(const FunGTerm* node) override;
    void VisitLiteralGTerm(const LiteralGTerm* node) override;
    void VisitSymbolGTerm(const SymbolGTerm* node) override;
    void VisitLetGTerm(const LetGTerm* node) override;
    void VisitConstantGTerm(const ConstantGTerm* node) override;
    void VisitVariableGTerm(const VariableGTerm* node) override;
    void VisitNTDef(const NTDef* node) override;
    void VisitLiteral(const Literal* node) override;

    std::ostream& Out;
    SymbolTable* TheSymbolTable;
    const SynthFunCmd* SynthFun;
    const FunDefCmd* Solution;
    const GTerm* CurGTerm;
    bool Adheres;
    int32_t NumMatched;
    /// Grammar variable name to solution variable name.
    std::unordered_map<std::string, std::string> VarMap;

private:
    bool Match(const Term* term, const GTerm* gterm);
    /// Accept for the term, with this visitor.
    void VisitTerm(const Term* term);
    bool MatchNonTerminal(const Term* term, const NTDef* nonTerminal);
    /// Tries one pairing of the let's bindings with the grammar's; true if bindings and body match.
    /// On a failure that left nothing behind, moves pairing to the last one that would fail alike.
    bool TryPairing(const LetTerm* term, const LetGTerm* gterm, std::vector<size_t>& pairing);
    /// The index of the first binding that fails to match, or the number of bindings.
    size_t MatchLetBindings(const LetTerm* term, const LetGTerm* gterm, const std::vector<size_t>& pairing);
    void EraseLetVariables(const LetGTerm* gterm);
    void EraseVariable(const std::string& name);
    void SetVariable(const std::string& name, const std::string& value);
    /// A number that stands for the content of VarMap.
    uint32_t CurrentVarMapState() { return VarMapChanged ? NumberVarMap() : VarMapState; }
    /// Numbers the content of VarMap after a change.
    [[gnu::noinline]] uint32_t NumberVarMap();
    bool SameOutsideLet(const std::unordered_map<std::string, std::string>& before, const LetGTerm* gterm) const;
    static bool NextPairing(std::vector<size_t>& pairing);
    bool MatchVariable(const SymbolTerm* term, const VariableGTerm* gterm);
    bool MatchLiteral(const LiteralTerm* term, const LiteralGTerm* gterm);
    /// The hexadecimal digits in lower case of a bit-vector literal written as the scanner reads
    /// one (#b or #x, then digits), worked out once per text; empty for any other text.
    const std::string& BitVectorDigits(const Literal& literal);
    bool MatchConstant(const LiteralTerm* term, const ConstantGTerm* gterm) const;
    /// The sort of the solution's formal argument of that name, or null.
    const SortExpr* SolutionArgumentSort(const std::string& name) const;
    const NTDef* FindNonTerminal(const std::string& symbol) const;
    void Count(int64_t matches);
    void Succeed();

    struct MemoKey {
        const Term* TheTerm;
        const NTDef* NonTerminal;
        uint32_t VarMapState;
        std::vector<const NTDef*> EnteredForTerm; ///< sorted
        bool operator==(const MemoKey& other) const {
            return TheTerm == other.TheTerm && NonTerminal == other.NonTerminal &&
                   VarMapState == other.VarMapState && EnteredForTerm == other.EnteredForTerm;
        }
    };
    struct MemoKeyHash {
        size_t operator()(const MemoKey& key) const;
    };
    struct MemoEntry {
        bool Matched;
        int64_t Matches;
    };
    /// A memo slot for a key whose term had no non-terminal entered; empty while TheTerm is null.
    struct FirstEntry {
        const Term* TheTerm = nullptr;
        const NTDef* NonTerminal = nullptr;
        uint32_t VarMapState = 0;
        bool Matched = false;
        int64_t Matches = 0;
    };

    /// Null when the non-terminal was already entered for this term.
    [[gnu::noinline]] std::unique_ptr<MemoKey> MakeMemoKey(const Term* term, const NTDef* nonTerminal);
    [[gnu::noinline]] const MemoEntry* FindMemo(const MemoKey& key) const;
    [[gnu::noinline]] const FirstEntry* FindFirstEntry(const Term* term, const NTDef* nonTerminal,
                                                       uint32_t varMapState) const;
    [[gnu::noinline]] void RememberFirstEntry(const Term* term, const NTDef* nonTerminal, uint32_t varMapState,
                                              bool matched, int64_t matches);
    /// Twice the slots, or the first table.
    void GrowFirstEntries();
    [[gnu::noinline]] void Remember(std::unique_ptr<MemoKey> key, bool matched, int64_t matches);
    /// Keeps a key done with for the next MakeMemoKey.
    [[gnu::noinline]] void Recycle(std::unique_ptr<MemoKey> key);

    std::unique_ptr<GTerm> StartGTerm;
    /// BitVectorDigits of the literal texts compared so far, by text, which the literals keep while
    /// the check runs: an answer repeats its constants.
    std::unordered_map<std::string_view, std::string> DigitsOfLiteral;
    /// Exact count, saturating far above what NumMatched can show.
    int64_t TotalMatched = 0;
    /// Pairings of let bindings tried so far; the search gives up past a bound (see VisitLetTerm).
    uint64_t PairingsTried = 0;
    /// Outcomes and counts of matching a term against a non-terminal: the search retries the
    /// same subterm against the same non-terminal in every alternative that shares a prefix,
    /// which without this grows exponentially with the depth of the term.
    /// The memo's nodes, never erased: taken in blocks and freed all at once.
    std::pmr::monotonic_buffer_resource MemoMemory;
    std::pmr::unordered_map<MemoKey, MemoEntry, MemoKeyHash> Memo{&MemoMemory};
    /// The same for the keys without non-terminals entered for their term, open addressing in a
    /// power of two of slots (none until the first is kept).
    std::vector<FirstEntry> FirstEntries;
    size_t FirstEntryCount = 0;
    /// The nodes of the term the search began with: the first table's size.
    size_t FirstEntriesExpected = 0;
    /// Keys whose search is over, for the next ones: one per non-terminal entered.
    std::vector<std::unique_ptr<MemoKey>> SpareKeys;
    std::map<std::vector<std::pair<std::string, std::string>>, uint32_t> VarMapStates;
    uint32_t VarMapState = 0;
    bool VarMapChanged = true;
    /// Non-terminals entered for a term node and not yet left: entering one again for the same
    /// node consumes nothing, so that alternative fails instead of recursing for ever.
    std::vector<std::pair<const Term*, const NTDef*>> Entered;
};

/// Hexadecimal digits of a string of binary digits, converted four at a time from the left,
/// each group without leading zeros: "10110" gives "b0".
std::string bin_to_hex(std::string binary);

} // namespace PelorinParser
