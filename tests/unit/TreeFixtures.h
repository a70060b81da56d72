/*
 * Builds syntax trees by hand, so a test can walk nodes without parsing any text. Small factories
 * return sorts, terms and grammar terms as unique_ptr, and the larger ones nest those calls until
 * MakeFullProgram holds a whole Program. Ownership moves upward at each step: a child handed to a
 * factory belongs to the new parent, so a node can't be reused in a second place. The shapes,
 * names and order chosen here are repeated as expected traces in the visitor tests, so the two
 * must change together.
 */
#pragma once

#include "ASTCmd.h"
#include "SymbolTable.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace PelorinTest {

using namespace PelorinParser;

inline SourceLocation At(int line, int col) { return SourceLocation(line, col); }

// Each call makes a new node, because a parent owns its sorts through unique_ptr and two parents
// can't share one.
inline SortExprUPtr IntS() { return std::make_unique<IntSortExpr>(); }
inline SortExprUPtr BoolS() { return std::make_unique<BoolSortExpr>(); }
inline SortExprUPtr RealS() { return std::make_unique<RealSortExpr>(); }
inline SortExprUPtr StringS() { return std::make_unique<StringSortExpr>(); }
inline SortExprUPtr BVS(uint32_t size) { return std::make_unique<BVSortExpr>(SourceLocation::None, size); }
inline SortExprUPtr NamedS(const std::string& name) {
    return std::make_unique<NamedSortExpr>(SourceLocation::None, name);
}
inline SortExprUPtr ArrayS(SortExprUPtr index, SortExprUPtr element) {
    return std::make_unique<ArraySortExpr>(SourceLocation::None, std::move(index), std::move(element));
}
inline SortExprUPtr EnumS(const std::string& name, const std::vector<std::string>& constructors) {
    // The name is set while the pointer still has its concrete, non-const type; once returned as a
    // SortExprUPtr, the field can't be written without casts.
    auto sort = std::make_unique<EnumSortExpr>(SourceLocation::None, constructors);
    sort->EnumSortName = name;
    return sort;
}

// The variadic overload needs at least one argument, so a call such as ListOf<NTDef>() lands here
// and gives an empty vector.
template <typename T>
std::vector<std::unique_ptr<T>> ListOf() {
    return {};
}
/// A vector of owned nodes from a brace-free argument list (initializer lists cannot move).
template <typename T, typename First, typename... Rest>
std::vector<std::unique_ptr<T>> ListOf(First first, Rest... rest) {
    std::vector<std::unique_ptr<T>> list;
    // Each argument becomes a unique_ptr<T>, which also turns a pointer to a derived node into one
    // to its base. The comma fold runs left to right, so the list keeps the order of the
    // arguments.
    list.emplace_back(std::move(first));
    (list.emplace_back(std::move(rest)), ...);
    return list;
}

// The list's element type must be exactly SortExprUPtr, which is why callers write ListOf<const
// SortExpr>: vectors of different pointer types don't convert.
inline SortExprUPtr FunS(std::vector<SortExprUPtr> args, SortExprUPtr ret) {
    return std::make_unique<FunSortExpr>(SourceLocation::None, std::move(args), std::move(ret));
}

// Terms and grammar terms from these helpers share the position 9:9, so a location can't tell two
// of them apart.
inline TermUPtr Sym(const std::string& name) { return std::make_unique<SymbolTerm>(At(9, 9), name); }
inline TermUPtr IntLit(const std::string& text) {
    return std::make_unique<LiteralTerm>(At(9, 9), std::make_unique<Literal>(At(9, 9), text, IntS()));
}
// Arguments are taken by value and moved on, so pass temporaries or std::move. App("+", Sym("a"),
// IntLit("1")) gives a FunTerm with two children in that order.
template <typename... Args>
TermUPtr App(const std::string& name, Args... args) {
    return std::make_unique<FunTerm>(At(9, 9), name, ListOf<Term>(std::move(args)...));
}

inline GTermUPtr GSym(const std::string& name) { return std::make_unique<SymbolGTerm>(At(9, 9), name); }
template <typename... Args>
GTermUPtr GApp(const std::string& name, Args... args) {
    return std::make_unique<FunGTerm>(At(9, 9), name, ListOf<GTerm>(std::move(args)...));
}

inline std::unique_ptr<ArgSortPair> Arg(const std::string& name, SortExprUPtr sort) {
    return std::make_unique<ArgSortPair>(At(2, 2), name, std::move(sort));
}

// The entry gets sort Int whatever the name or kind, and it is the one name bound here.
inline std::unique_ptr<SymbolTableScope> ScopeWith(const std::string& name, SymtabEntryKind kind) {
    auto scope = std::make_unique<SymbolTableScope>();
    scope->CheckedBind(name, std::make_unique<SymbolTableEntry>(kind, IntS()));
    return scope;
}

/// (define-fun f ((a Int) (b N)) Int (let ((t Int (+ a 1))) (g t b))), with checked scopes.
inline std::unique_ptr<FunDefCmd> MakeFunDef() {
    auto binding = std::make_unique<LetBindingTerm>(At(3, 1), "t", IntS(), App("+", Sym("a"), IntLit("1")));
    // Two scopes are involved: the let gets one that binds t, and the function definition below
    // gets its own that binds a.
    auto let = std::make_unique<LetTerm>(At(3, 0), ListOf<LetBindingTerm>(std::move(binding)),
                                         App("g", Sym("t"), Sym("b")), ScopeWith("t", STENTRY_ARGUMENT));
    return std::make_unique<FunDefCmd>(At(3, 5), "f", ListOf<ArgSortPair>(Arg("a", IntS()), Arg("b", NamedS("N"))),
                                       IntS(), std::move(let), ScopeWith("a", STENTRY_ARGUMENT));
}

/// (synth-fun s ((x Int)) Int ((Start Int ((+ Start Start) x 0 (Constant Int) (Variable Int)
///   (let ((w Int Start)) w)))))
inline std::unique_ptr<SynthFunCmd> MakeSynthFun() {
    // Filled by push_back, since an initializer list would have to copy the pointers. The walk
    // meets the expansions in this order.
    std::vector<GTermUPtr> expansions;
    expansions.push_back(GApp("+", GSym("Start"), GSym("Start")));
    expansions.push_back(GSym("x"));
    expansions.push_back(
        std::make_unique<LiteralGTerm>(At(4, 4), std::make_unique<Literal>(At(4, 4), "0", IntS())));
    expansions.push_back(std::make_unique<ConstantGTerm>(At(4, 5), IntS()));
    expansions.push_back(std::make_unique<VariableGTerm>(At(4, 6), IntS(), VARKIND_INPUT));
    auto binding = std::make_unique<LetBindingGTerm>(At(4, 7), "w", IntS(), GSym("Start"));
    expansions.push_back(std::make_unique<LetGTerm>(At(4, 8), ListOf<LetBindingGTerm>(std::move(binding)), GSym("w"),
                                                    std::make_unique<SymbolTableScope>()));
    auto start = std::make_unique<NTDef>(At(4, 1), "Start", IntS(), std::move(expansions));
    return std::make_unique<SynthFunCmd>(At(4, 0), "s", ListOf<ArgSortPair>(Arg("x", IntS())), IntS(),
                                         ListOf<NTDef>(std::move(start)), ScopeWith("x", STENTRY_ARGUMENT));
}

/// One command of every class, every sort class and every term and grammar-term class.
inline std::unique_ptr<Program> MakeFullProgram() {
    // The order of the commands is the order of the trace, so a command added here needs its
    // entries at the same place in the expected list.
    std::vector<std::unique_ptr<ASTCmd>> cmds;
    cmds.push_back(std::make_unique<SetLogicCmd>(At(1, 1), "LIA"));
    // The inner quotes belong to the option values. The trace shows only the number of pairs,
    // "SetOptsCmd 2".
    cmds.push_back(std::make_unique<SetOptsCmd>(
        At(1, 2), std::vector<std::pair<std::string, std::string>>{{"a", "\"1\""}, {"b", "\"2\""}}));
    // The name E is given twice, once to the command and once to the sort, and the trace shows
    // both.
    cmds.push_back(std::make_unique<SortDefCmd>(At(1, 3), "E", EnumS("E", {"x", "y"})));
    cmds.push_back(std::make_unique<SortDefCmd>(At(1, 4), "A", ArrayS(IntS(), BVS(8))));
    cmds.push_back(std::make_unique<VarDeclCmd>(At(1, 5), "v", IntS()));
    cmds.push_back(std::make_unique<VarDeclCmd>(At(1, 6), "q", FunS(ListOf<const SortExpr>(IntS(), BoolS()), BoolS())));
    cmds.push_back(std::make_unique<PrimedVarDeclCmd>(At(1, 7), "p", BoolS()));
    cmds.push_back(std::make_unique<FunDeclCmd>(At(1, 8), "u", ListOf<const SortExpr>(RealS(), StringS()),
                                                ArrayS(IntS(), BoolS())));
    cmds.push_back(MakeFunDef());
    cmds.push_back(MakeSynthFun());
    // Unlike SynthFunCmd, this command takes no return sort, so its trace ends after the
    // parameter's sort.
    cmds.push_back(std::make_unique<SynthInvCmd>(At(5, 0), "inv", ListOf<ArgSortPair>(Arg("x", IntS())),
                                                 ListOf<NTDef>(), std::make_unique<SymbolTableScope>()));
    cmds.push_back(std::make_unique<ConstraintCmd>(At(6, 0), App("=", App("f", Sym("v"), IntLit("1")), IntLit("2"))));
    cmds.push_back(std::make_unique<InvConstraintCmd>(At(7, 0), "inv", "pre", "trans", "post"));
    cmds.push_back(std::make_unique<CheckSynthCmd>(At(8, 0)));
    return std::make_unique<Program>(std::move(cmds));
}

} // namespace PelorinTest
