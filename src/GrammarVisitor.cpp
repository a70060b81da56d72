#include "GrammarVisitor.h"

#include "ASTCmd.h"
#include "GTerm.h"
#include "PelorinParserException.h"
#include "Saturating.h"
#include "SymbolTable.h"
#include "Term.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace PelorinParser {

namespace {

[[noreturn]] void NotInTerm(const char* message) {
    throw PelorinParserException(message);
}

/// What the search counts for a term when every node matches: applications, symbols, literals
/// and lets, let-bound terms included.
int64_t CountTermNodes(const Term* term) {
    switch (term->Kind) {
    case TERMKIND_FUN: {
        int64_t count = 1;
        for (const TermUPtr& arg : static_cast<const FunTerm*>(term)->Args) {
            count += CountTermNodes(arg.get());
        }
        return count;
    }
    case TERMKIND_LET: {
        const LetTerm* let = static_cast<const LetTerm*>(term);
        int64_t count = 1 + CountTermNodes(let->BoundInTerm.get());
        for (const auto& binding : let->Bindings) {
            count += CountTermNodes(binding->BoundToTerm.get());
        }
        return count;
    }
    case TERMKIND_LITERAL:
    case TERMKIND_SYMBOL:
        break;
    }
    return 1;
}

/// The nodes of a term, as CountTermNodes counts them: the search enters a first non-terminal
/// for about each. Apart, so that the count of answers without a grammar stays as it is compiled.
[[gnu::noinline]] size_t NodesToEnter(const Term* term) {
    return static_cast<size_t>(CountTermNodes(term));
}

bool IsRadixMark(char c) {
    return c == 'x' || c == 'X' || c == 'b' || c == 'B';
}

bool IsHexMark(char c) {
    return c == 'x' || c == 'X';
}

/// The digits of a literal in hexadecimal; the first character is not looked at. Texts of
/// fewer than two characters throw std::out_of_range.
std::string HexDigits(const std::string& literal) {
    if (literal.size() < 2) {
        throw std::out_of_range("Literal \"" + literal + "\" is too short to be compared with a bit-vector literal.");
    }
    std::string digits = literal.substr(2);
    if (std::tolower(static_cast<unsigned char>(literal[1])) == 'x') {
        return digits;
    }
    return bin_to_hex(digits);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

const int64_t kMatchLimit = std::numeric_limits<int64_t>::max() / 2;

// A let of n bindings may be tried in n! pairings, and lets nested in each other multiply them:
// ten bindings took minutes and gigabytes. Past this many the check stops with an error rather
// than a verdict it could not reach; seven bindings still get all 5040 of theirs.
const uint64_t kMaxPairings = 10000;

/// The matches of an attempt repeated that many times, up to kMatchLimit.
int64_t RepeatedMatches(uint64_t times, int64_t matches) {
    if (matches <= 0) {
        return 0;
    }
    return static_cast<int64_t>(
        SaturatingMul<uint64_t>(times, static_cast<uint64_t>(matches), static_cast<uint64_t>(kMatchLimit)));
}

/// How many arrangements of p[from..] come after the current one in lexicographic order
/// (saturating): its rank when the order is read backwards.
uint64_t LaterArrangements(const std::vector<size_t>& p, size_t from) {
    uint64_t later = 0;
    uint64_t factorial = 1; // (number of positions after i)!
    for (size_t i = p.size(); i-- > from;) {
        uint64_t greaterAfter = 0;
        for (size_t j = i + 1; j < p.size(); ++j) {
            greaterAfter += p[j] > p[i] ? 1 : 0;
        }
        later = SaturatingAdd(later, SaturatingMul(greaterAfter, factorial));
        if (later == std::numeric_limits<uint64_t>::max()) {
            break; // nothing lowers it again; a let of thousands of bindings gets here early
        }
        factorial = SaturatingMul(factorial, p.size() - i);
    }
    return later;
}

} // namespace

GrammarVisitor::GrammarVisitor(std::ostream& out, SymbolTable* symbolTable, const SynthFunCmd* synthFun,
                               const FunDefCmd* solution)
    : ASTVisitorBase("GrammarVisitor"), Out(out), TheSymbolTable(symbolTable), SynthFun(synthFun),
      Solution(solution), CurGTerm(nullptr), Adheres(false), NumMatched(0),
      StartGTerm(std::make_unique<SymbolGTerm>(SourceLocation::None, "Start")) {
    CurGTerm = StartGTerm.get();
    size_t shared = std::min(synthFun->Arguments.size(), solution->Arguments.size());
    for (size_t k = 0; k < shared; ++k) {
        VarMap[synthFun->Arguments[k]->Name] = solution->Arguments[k]->Name;
    }
}

GrammarVisitor::~GrammarVisitor() {
    Out.flush();
}

bool GrammarVisitor::AdheresToGrammar(const Term* term) {
    if (Entered.empty()) {
        VarMapChanged = true; // the caller may have set VarMap itself
    }
    if (SynthFun->GrammarRules.empty()) {
        Count(CountTermNodes(term));
        Adheres = true;
        return true;
    }
    if (Entered.empty() && FirstEntries.empty()) {
        FirstEntriesExpected = NodesToEnter(term);
    }
    if (CurGTerm->Kind != GTERMKIND_SYMBOL) {
        return Match(term, CurGTerm);
    }
    const std::string& symbol = static_cast<const SymbolGTerm*>(CurGTerm)->TheSymbol;
    if (const NTDef* nonTerminal = FindNonTerminal(symbol)) {
        Adheres = MatchNonTerminal(term, nonTerminal);
        return Adheres;
    }
    Adheres = false;
    VisitTerm(term);
    return Adheres;
}

namespace {

/// Whether matching the term against the expansion fails before anything is counted, looked up
/// or bound: a term of another shape, an application of another function or arity. The search
/// tries every alternative in turn, and most fail so.
inline bool FailsAtOnce(const Term* term, const GTerm* gterm) {
    const GTermKind kind = gterm->Kind;
    switch (term->Kind) {
    case TERMKIND_FUN: {
        if (kind != GTERMKIND_FUN) {
            return kind != GTERMKIND_SYMBOL;
        }
        const FunTerm* application = static_cast<const FunTerm*>(term);
        const FunGTerm* grammar = static_cast<const FunGTerm*>(gterm);
        return grammar->Args.size() != application->Args.size() || grammar->FunName != application->FunName;
    }
    case TERMKIND_LITERAL:
        return kind != GTERMKIND_LITERAL && kind != GTERMKIND_CONSTANT && kind != GTERMKIND_SYMBOL;
    case TERMKIND_SYMBOL:
        return kind != GTERMKIND_VARIABLE && kind != GTERMKIND_SYMBOL;
    case TERMKIND_LET:
        return kind != GTERMKIND_LET && kind != GTERMKIND_SYMBOL;
    }
    return false;
}

} // namespace

// The search recurses once per level of the answer, through this function: the work that needs
// room on the stack is kept in the helpers it calls, so that deep answers fit the stack.
bool GrammarVisitor::MatchNonTerminal(const Term* term, const NTDef* nonTerminal) {
    // Nearly every entry is the first for its term (no non-terminal of it entered yet): that key
    // needs no list of entered ones and has a memo of its own, without allocations.
    const bool first = Entered.empty() || Entered.back().first != term;
    uint32_t varMapState = 0;
    std::unique_ptr<MemoKey> key;
    if (first) {
        varMapState = CurrentVarMapState();
        if (const FirstEntry* known = FindFirstEntry(term, nonTerminal, varMapState)) {
            Count(known->Matches);
            return known->Matched;
        }
    } else {
        key = MakeMemoKey(term, nonTerminal);
        if (!key) {
            return false;
        }
        if (const MemoEntry* known = FindMemo(*key)) {
            Count(known->Matches);
            Recycle(std::move(key));
            return known->Matched;
        }
    }
    const int64_t matchedBefore = TotalMatched;
    Entered.emplace_back(term, nonTerminal);
    bool matched = false;
    for (const GTermUPtr& expansion : nonTerminal->Expansions) {
        if (FailsAtOnce(term, expansion.get())) {
            // What the visit would leave behind.
            CurGTerm = expansion.get();
            Adheres = false;
            continue;
        }
        if (Match(term, expansion.get())) {
            matched = true;
            break;
        }
    }
    Entered.pop_back();
    if (first) {
        // As in Remember: only while VarMap is as it was.
        if (CurrentVarMapState() == varMapState) {
            RememberFirstEntry(term, nonTerminal, varMapState, matched, TotalMatched - matchedBefore);
        }
    } else {
        Remember(std::move(key), matched, TotalMatched - matchedBefore);
    }
    return matched;
}

namespace {

size_t FirstEntryHash(const void* term, const void* nonTerminal, uint32_t varMapState) {
    // Nodes lie at multiples of their size: every bit of the pointers is mixed into the low ones.
    uint64_t hash = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(term));
    hash ^= static_cast<uint64_t>(reinterpret_cast<uintptr_t>(nonTerminal)) * 0x9e3779b97f4a7c15ULL;
    hash ^= static_cast<uint64_t>(varMapState) << 40;
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    return static_cast<size_t>(hash);
}

} // namespace

const GrammarVisitor::FirstEntry* GrammarVisitor::FindFirstEntry(const Term* term, const NTDef* nonTerminal,
                                                                 uint32_t varMapState) const {
    if (FirstEntries.empty()) {
        return nullptr;
    }
    const size_t mask = FirstEntries.size() - 1;
    for (size_t i = FirstEntryHash(term, nonTerminal, varMapState) & mask;; i = (i + 1) & mask) {
        const FirstEntry& slot = FirstEntries[i];
        if (slot.TheTerm == nullptr) {
            return nullptr;
        }
        if (slot.TheTerm == term && slot.NonTerminal == nonTerminal && slot.VarMapState == varMapState) {
            return &slot;
        }
    }
}

void GrammarVisitor::RememberFirstEntry(const Term* term, const NTDef* nonTerminal, uint32_t varMapState,
                                        bool matched, int64_t matches) {
    // At most three quarters full: a probe still meets an empty slot soon, and a large answer's
    // table touches fewer fresh pages.
    if (4 * (FirstEntryCount + 1) > 3 * FirstEntries.size()) {
        GrowFirstEntries();
    }
    const size_t mask = FirstEntries.size() - 1;
    size_t i = FirstEntryHash(term, nonTerminal, varMapState) & mask;
    for (; FirstEntries[i].TheTerm != nullptr; i = (i + 1) & mask) {
        const FirstEntry& slot = FirstEntries[i];
        if (slot.TheTerm == term && slot.NonTerminal == nonTerminal && slot.VarMapState == varMapState) {
            return; // the first outcome stays, as an emplace keeps it
        }
    }
    FirstEntries[i] = FirstEntry{term, nonTerminal, varMapState, matched, matches};
    ++FirstEntryCount;
}

void GrammarVisitor::GrowFirstEntries() {
    // A first table for about an entry per node of the answer, which most searches stay within:
    // no steps of growth, each a table of fresh pages and every entry placed again.
    const size_t first = std::max<size_t>(64, FirstEntriesExpected + FirstEntriesExpected / 3 + 1);
    size_t size = 2 * FirstEntries.size();
    if (FirstEntries.empty()) {
        for (size = 64; size < first; size *= 2) {
        }
    }
    std::vector<FirstEntry> old(size);
    old.swap(FirstEntries);
    const size_t mask = FirstEntries.size() - 1;
    // The keys are distinct: each is placed without a comparison.
    for (const FirstEntry& slot : old) {
        if (slot.TheTerm != nullptr) {
            size_t i = FirstEntryHash(slot.TheTerm, slot.NonTerminal, slot.VarMapState) & mask;
            while (FirstEntries[i].TheTerm != nullptr) {
                i = (i + 1) & mask;
            }
            FirstEntries[i] = slot;
        }
    }
}

std::unique_ptr<GrammarVisitor::MemoKey> GrammarVisitor::MakeMemoKey(const Term* term, const NTDef* nonTerminal) {
    const uint32_t varMapState = CurrentVarMapState();
    std::unique_ptr<MemoKey> key;
    if (SpareKeys.empty()) {
        key = std::make_unique<MemoKey>();
    } else {
        key = std::move(SpareKeys.back());
        SpareKeys.pop_back();
        key->EnteredForTerm.clear();
    }
    key->TheTerm = term;
    key->NonTerminal = nonTerminal;
    key->VarMapState = varMapState;
    // Entries for this term sit on top of the stack; those below belong to its ancestors and
    // cannot be reached again from here.
    for (auto it = Entered.rbegin(); it != Entered.rend() && it->first == term; ++it) {
        if (it->second == nonTerminal) {
            Recycle(std::move(key));
            return nullptr;
        }
        key->EnteredForTerm.push_back(it->second);
    }
    std::sort(key->EnteredForTerm.begin(), key->EnteredForTerm.end());
    return key;
}

const GrammarVisitor::MemoEntry* GrammarVisitor::FindMemo(const MemoKey& key) const {
    auto known = Memo.find(key);
    return known == Memo.end() ? nullptr : &known->second;
}

void GrammarVisitor::Remember(std::unique_ptr<MemoKey> key, bool matched, int64_t matches) {
    // The outcome and the count depend only on the key, unless a let left VarMap changed.
    if (CurrentVarMapState() == key->VarMapState) {
        Memo.emplace(std::move(*key), MemoEntry{matched, matches});
    }
    Recycle(std::move(key));
}

void GrammarVisitor::Recycle(std::unique_ptr<MemoKey> key) {
    SpareKeys.push_back(std::move(key));
}

uint32_t GrammarVisitor::NumberVarMap() {
    std::vector<std::pair<std::string, std::string>> content(VarMap.begin(), VarMap.end());
    std::sort(content.begin(), content.end());
    auto inserted = VarMapStates.emplace(std::move(content), static_cast<uint32_t>(VarMapStates.size()));
    VarMapState = inserted.first->second;
    VarMapChanged = false;
    return VarMapState;
}

size_t GrammarVisitor::MemoKeyHash::operator()(const MemoKey& key) const {
    size_t seed = std::hash<const void*>()(key.TheTerm);
    auto mix = [&seed](size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    mix(std::hash<const void*>()(key.NonTerminal));
    mix(key.VarMapState);
    for (const NTDef* entered : key.EnteredForTerm) {
        mix(std::hash<const void*>()(entered));
    }
    return seed;
}

bool GrammarVisitor::Match(const Term* term, const GTerm* gterm) {
    CurGTerm = gterm;
    if (gterm->Kind == GTERMKIND_SYMBOL) {
        return AdheresToGrammar(term);
    }
    Adheres = false;
    VisitTerm(term);
    return Adheres;
}

// By the kind of the term, not by two virtual calls: the search tries every alternative.
void GrammarVisitor::VisitTerm(const Term* term) {
    switch (term->Kind) {
    case TERMKIND_FUN:
        VisitFunTerm(static_cast<const FunTerm*>(term));
        return;
    case TERMKIND_LITERAL:
        VisitLiteralTerm(static_cast<const LiteralTerm*>(term));
        return;
    case TERMKIND_SYMBOL:
        VisitSymbolTerm(static_cast<const SymbolTerm*>(term));
        return;
    case TERMKIND_LET:
        VisitLetTerm(static_cast<const LetTerm*>(term));
        return;
    }
}

const NTDef* GrammarVisitor::FindNonTerminal(const std::string& symbol) const {
    for (const auto& rule : SynthFun->GrammarRules) {
        if (rule->Symbol == symbol) {
            return rule.get();
        }
    }
    return nullptr;
}

void GrammarVisitor::Count(int64_t matches) {
    // Saturates: a count that large is no size anyone reads, but it must not wrap.
    TotalMatched = SaturatingAdd(TotalMatched, matches, kMatchLimit);
    NumMatched = static_cast<int32_t>(std::min<int64_t>(TotalMatched, std::numeric_limits<int32_t>::max()));
}

void GrammarVisitor::Succeed() {
    Adheres = true;
    Count(1);
}

void GrammarVisitor::VisitFunTerm(const FunTerm* node) {
    Adheres = false;
    if (CurGTerm->Kind != GTERMKIND_FUN) {
        return;
    }
    const FunGTerm* gterm = static_cast<const FunGTerm*>(CurGTerm);
    if (gterm->FunName != node->FunName || gterm->Args.size() != node->Args.size()) {
        return;
    }
    for (size_t i = 0; i < node->Args.size(); ++i) {
        if (!Match(node->Args[i].get(), gterm->Args[i].get())) {
            Adheres = false;
            return;
        }
    }
    Succeed();
}

void GrammarVisitor::VisitSymbolTerm(const SymbolTerm* node) {
    bool matched = false;
    if (CurGTerm->Kind == GTERMKIND_SYMBOL) {
        auto mapped = VarMap.find(static_cast<const SymbolGTerm*>(CurGTerm)->TheSymbol);
        matched = mapped != VarMap.end() && mapped->second == node->TheSymbol;
    } else if (CurGTerm->Kind == GTERMKIND_VARIABLE) {
        matched = MatchVariable(node, static_cast<const VariableGTerm*>(CurGTerm));
    }
    Adheres = false;
    if (matched) {
        Succeed();
    }
}

const SortExpr* GrammarVisitor::SolutionArgumentSort(const std::string& name) const {
    if (Solution == nullptr) {
        return nullptr;
    }
    for (const auto& argument : Solution->Arguments) {
        if (argument->Name == name) {
            return argument->Sort.get();
        }
    }
    return nullptr;
}

bool GrammarVisitor::MatchVariable(const SymbolTerm* term, const VariableGTerm* gterm) {
    SortKind wanted = TheSymbolTable->ResolveSort(gterm->Sort.get())->Kind;
    // The solution's own formal arguments are its input variables; the benchmark's table does
    // not know them.
    if (const SortExpr* argumentSort = SolutionArgumentSort(term->TheSymbol)) {
        return gterm->VarKind != VARKIND_LOCAL && TheSymbolTable->ResolveSort(argumentSort)->Kind == wanted;
    }
    const SortExpr* sort = term->GetTermSort(TheSymbolTable);
    const SymbolTableEntry* entry = TheSymbolTable->Lookup(term->TheSymbol);
    if (sort == nullptr || entry == nullptr || !IsVariableKind(entry->GetKind())) {
        return false;
    }
    if (TheSymbolTable->ResolveSort(sort)->Kind != wanted) {
        return false;
    }
    switch (gterm->VarKind) {
    case VARKIND_INPUT:
        return entry->GetKind() == STENTRY_VARIABLE;
    case VARKIND_LOCAL:
        return entry->GetKind() == STENTRY_LET_VARIABLE;
    case VARKIND_ANY:
        return true;
    }
    return false;
}

void GrammarVisitor::VisitLiteralTerm(const LiteralTerm* node) {
    bool matched = false;
    if (CurGTerm->Kind == GTERMKIND_LITERAL) {
        matched = MatchLiteral(node, static_cast<const LiteralGTerm*>(CurGTerm));
    } else if (CurGTerm->Kind == GTERMKIND_CONSTANT) {
        matched = MatchConstant(node, static_cast<const ConstantGTerm*>(CurGTerm));
    }
    Adheres = false;
    if (matched) {
        Succeed();
    }
}

bool GrammarVisitor::MatchLiteral(const LiteralTerm* term, const LiteralGTerm* gterm) {
    const std::string& grammarText = gterm->TheLiteral->LiteralString;
    const std::string& termText = term->TheLiteral->LiteralString;
    if (grammarText == termText) {
        return true;
    }
    // #b1010, #xA and #xa are the same value.
    if (termText.size() >= 2 && termText[0] == '#' && IsRadixMark(termText[1])) {
        // Hexadecimal against hexadecimal: the digits as written, in either case, which is what
        // the comparisons below come to for such texts, without working out any digits.
        if (IsHexMark(termText[1]) && grammarText.size() >= 2 && IsHexMark(grammarText[1])) {
            return EqualIgnoringCase(std::string_view(grammarText).substr(2), std::string_view(termText).substr(2));
        }
        // The search compares the same literals again and again: digits worked out once. For
        // such texts the conversion below cannot fail, so only the others need it.
        const std::string& grammarDigits = BitVectorDigits(*gterm->TheLiteral);
        const std::string& termDigits = BitVectorDigits(*term->TheLiteral);
        if (!grammarDigits.empty() && !termDigits.empty()) {
            return grammarDigits == termDigits;
        }
        return EqualIgnoringCase(HexDigits(grammarText), HexDigits(termText));
    }
    return false;
}

const std::string& GrammarVisitor::BitVectorDigits(const Literal& literal) {
    auto known = DigitsOfLiteral.find(literal.LiteralString);
    if (known != DigitsOfLiteral.end()) {
        return known->second;
    }
    // What HexDigits gives for such a text, in lower case, in one pass.
    static const char kHexDigits[] = "0123456789abcdef";
    const std::string& text = literal.LiteralString;
    std::string digits;
    if (text.size() > 2 && text[0] == '#' && IsRadixMark(text[1])) {
        const bool hex = std::tolower(static_cast<unsigned char>(text[1])) == 'x';
        digits.reserve(hex ? text.size() - 2 : (text.size() + 1) / 4);
        unsigned group = 0;
        for (size_t i = 2; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (hex ? std::isxdigit(c) == 0 : c != '0' && c != '1') {
                digits.clear();
                break;
            }
            if (hex) {
                digits += static_cast<char>(std::tolower(c));
                continue;
            }
            // Groups of four binary digits from the left, the last one perhaps shorter.
            group = 2 * group + (c - '0');
            if ((i - 2) % 4 == 3 || i + 1 == text.size()) {
                digits += kHexDigits[group];
                group = 0;
            }
        }
    }
    return DigitsOfLiteral.emplace(literal.LiteralString, std::move(digits)).first->second;
}

bool GrammarVisitor::MatchConstant(const LiteralTerm* term, const ConstantGTerm* gterm) const {
    const SortExpr* literalSort = TheSymbolTable->ResolveSort(term->TheLiteral->GetSort(TheSymbolTable));
    return literalSort->Kind == TheSymbolTable->ResolveSort(gterm->Sort.get())->Kind;
}

void GrammarVisitor::VisitLetTerm(const LetTerm* node) {
    Adheres = false;
    if (CurGTerm->Kind != GTERMKIND_LET) {
        return;
    }
    const LetGTerm* gterm = static_cast<const LetGTerm*>(CurGTerm);
    size_t n = node->Bindings.size();
    if (gterm->Bindings.size() != n) {
        return;
    }
    std::vector<size_t> pairing(n);
    for (size_t i = 0; i < n; ++i) {
        pairing[i] = i;
    }
    do {
        if (++PairingsTried > kMaxPairings) {
            throw PelorinParserException("Grammar check for function " + SynthFun->FunName +
                                         " abandoned: too many pairings of let bindings to try.");
        }
        EraseLetVariables(gterm);
        if (TryPairing(node, gterm, pairing)) {
            Succeed();
            EraseLetVariables(gterm);
            return;
        }
    } while (NextPairing(pairing));
    Adheres = false;
}

void GrammarVisitor::EraseLetVariables(const LetGTerm* gterm) {
    for (const auto& binding : gterm->Bindings) {
        EraseVariable(binding->VarName);
    }
}

void GrammarVisitor::EraseVariable(const std::string& name) {
    if (VarMap.erase(name) != 0) {
        VarMapChanged = true;
    }
}

void GrammarVisitor::SetVariable(const std::string& name, const std::string& value) {
    VarMap[name] = value;
    VarMapChanged = true;
}

bool GrammarVisitor::TryPairing(const LetTerm* term, const LetGTerm* gterm, std::vector<size_t>& pairing) {
    const auto before = VarMap;
    const int64_t matchedBefore = TotalMatched;
    size_t failedAt = MatchLetBindings(term, gterm, pairing);
    if (failedAt == pairing.size() && Match(term->BoundInTerm.get(), gterm->BoundInTerm.get())) {
        return true;
    }
    for (size_t i = 0; i < failedAt; ++i) {
        EraseVariable(gterm->Bindings[pairing[i]]->VarName);
    }
    if (failedAt < pairing.size() && SameOutsideLet(before, gterm)) {
        // Every later pairing with the same prefix up to the failed binding repeats this attempt
        // exactly: count their matches and step past them instead of retrying each.
        uint64_t repeats = LaterArrangements(pairing, failedAt + 1);
        Count(RepeatedMatches(repeats, TotalMatched - matchedBefore));
        // The tail in descending order is the last pairing with this prefix.
        std::sort(pairing.begin() + static_cast<std::ptrdiff_t>(failedAt) + 1, pairing.end(),
                  [](size_t a, size_t b) { return a > b; });
    }
    return false;
}

bool GrammarVisitor::SameOutsideLet(const std::unordered_map<std::string, std::string>& before,
                                    const LetGTerm* gterm) const {
    auto now = VarMap;
    for (const auto& binding : gterm->Bindings) {
        now.erase(binding->VarName);
    }
    return now == before;
}

bool GrammarVisitor::NextPairing(std::vector<size_t>& pairing) {
    return std::next_permutation(pairing.begin(), pairing.end());
}

size_t GrammarVisitor::MatchLetBindings(const LetTerm* term, const LetGTerm* gterm,
                                        const std::vector<size_t>& pairing) {
    for (size_t i = 0; i < pairing.size(); ++i) {
        const LetBindingTerm* termBinding = term->Bindings[i].get();
        const LetBindingGTerm* grammarBinding = gterm->Bindings[pairing[i]].get();
        auto mapped = VarMap.find(grammarBinding->VarName);
        if (mapped != VarMap.end() && !mapped->second.empty()) {
            return i; // the grammar's let binds one name twice
        }
        if (termBinding->VarSort == nullptr) {
            throw PelorinParserException("Internal: the let binding of \"" + termBinding->VarName +
                                         "\" was never typed");
        }
        if (TheSymbolTable->ResolveSort(grammarBinding->VarSort.get())->Kind !=
            TheSymbolTable->ResolveSort(termBinding->VarSort.get())->Kind) {
            return i;
        }
        SetVariable(grammarBinding->VarName, termBinding->VarName);
        if (!Match(termBinding->BoundToTerm.get(), grammarBinding->BoundToTerm.get())) {
            return i;
        }
    }
    return pairing.size();
}

void GrammarVisitor::VisitProgram(const Program* node) {
    ASTVisitorBase::VisitProgram(node);
    Out.flush();
}

void GrammarVisitor::VisitFunDefCmd(const FunDefCmd*) { NotInTerm("define-fun is not allowed within a term."); }
void GrammarVisitor::VisitFunDeclCmd(const FunDeclCmd*) { NotInTerm("declare-fun is not allowed within a term."); }
void GrammarVisitor::VisitSynthFunCmd(const SynthFunCmd*) { NotInTerm("synth-fun is not allowed within a term."); }
void GrammarVisitor::VisitSortDefCmd(const SortDefCmd*) { NotInTerm("define-sort is not allowed within a term."); }
void GrammarVisitor::VisitSetOptsCmd(const SetOptsCmd*) { NotInTerm("set-opts is not allowed within a term."); }
void GrammarVisitor::VisitVarDeclCmd(const VarDeclCmd*) { NotInTerm("declare-var is not allowed within a term."); }
void GrammarVisitor::VisitConstraintCmd(const ConstraintCmd*) { NotInTerm("constraint is not allowed within a term."); }
void GrammarVisitor::VisitSetLogicCmd(const SetLogicCmd*) { NotInTerm("set-logic is not allowed within a term."); }
void GrammarVisitor::VisitCheckSynthCmd(const CheckSynthCmd*) { NotInTerm("check-synth is not allowed within a term."); }
void GrammarVisitor::VisitArgSortPair(const ArgSortPair*) { NotInTerm("ArgSortPair is not allowed within a term."); }

namespace {
const char* const kSortInTerm = "A sort definition is not allowed within a term.";
const char* const kGTermVisited = "GTerms should not be visited.";
} // namespace

void GrammarVisitor::VisitIntSortExpr(const IntSortExpr*) { NotInTerm(kSortInTerm); }
void GrammarVisitor::VisitBVSortExpr(const BVSortExpr*) { NotInTerm(kSortInTerm); }
void GrammarVisitor::VisitNamedSortExpr(const NamedSortExpr*) { NotInTerm(kSortInTerm); }
void GrammarVisitor::VisitArraySortExpr(const ArraySortExpr*) { NotInTerm(kSortInTerm); }
void GrammarVisitor::VisitRealSortExpr(const RealSortExpr*) { NotInTerm(kSortInTerm); }
void GrammarVisitor::VisitFunSortExpr(const FunSortExpr*) { NotInTerm(kSortInTerm); }
void GrammarVisitor::VisitBoolSortExpr(const BoolSortExpr*) { NotInTerm(kSortInTerm); }
void GrammarVisitor::VisitEnumSortExpr(const EnumSortExpr*) { NotInTerm(kSortInTerm); }
void GrammarVisitor::VisitStringSortExpr(const StringSortExpr*) { NotInTerm(kSortInTerm); }
void GrammarVisitor::VisitLetBindingTerm(const LetBindingTerm*) { NotInTerm("LetBindingTerm is handled within LetTerm."); }
void GrammarVisitor::VisitLetBindingGTerm(const LetBindingGTerm*) { NotInTerm(kGTermVisited); }
void GrammarVisitor::VisitFunGTerm(const FunGTerm*) { NotInTerm(kGTermVisited); }
void GrammarVisitor::VisitLiteralGTerm(const LiteralGTerm*) { NotInTerm(kGTermVisited); }
void GrammarVisitor::VisitSymbolGTerm(const SymbolGTerm*) { NotInTerm(kGTermVisited); }
void GrammarVisitor::VisitLetGTerm(const LetGTerm*) { NotInTerm(kGTermVisited); }
void GrammarVisitor::VisitConstantGTerm(const ConstantGTerm*) { NotInTerm(kGTermVisited); }
void GrammarVisitor::VisitVariableGTerm(const VariableGTerm*) { NotInTerm(kGTermVisited); }
void GrammarVisitor::VisitNTDef(const NTDef*) { NotInTerm("NTDef should not be visited."); }
void GrammarVisitor::VisitLiteral(const Literal*) { NotInTerm("Literal should not be visited."); }

std::string bin_to_hex(std::string binary) {
    // A bit-vector literal has only binary digits: each group of them is one hexadecimal digit,
    // which is what the conversion below writes for it, without a stream. Other texts (a grammar
    // literal of another kind) take the conversion itself, signs, blanks and errors included.
    if (std::all_of(binary.begin(), binary.end(), [](char c) { return c == '0' || c == '1'; })) {
        static const char kHexDigits[] = "0123456789abcdef";
        std::string hex;
        hex.reserve((binary.size() + 3) / 4);
        for (size_t start = 0; start < binary.size(); start += 4) {
            unsigned value = 0;
            for (size_t i = start; i < binary.size() && i < start + 4; ++i) {
                value = 2 * value + static_cast<unsigned>(binary[i] - '0');
            }
            hex += kHexDigits[value];
        }
        return hex;
    }
    std::ostringstream hex;
    hex << std::hex;
    for (size_t start = 0; start < binary.size(); start += 4) {
        // std::stoi throws std::invalid_argument or std::out_of_range for a group it cannot read.
        hex << std::stoi(binary.substr(start, 4), nullptr, 2);
    }
    return hex.str();
}

} // namespace PelorinParser
