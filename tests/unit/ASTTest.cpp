/*
 * Tests the nodes of the syntax tree: that live nodes never overlap in memory, that clones are
 * deep, that Kind matches the class, and that argument lists own their terms. Trees come from the
 * fixture builders and are compared by walking them with a visitor, which records a trace of the
 * structure and the address of each node. Several tests destroy the original before they read the
 * copy, so whatever they still need from the original is saved first. Other tests change the
 * original instead and check that the copy does not follow.
 */
#include "RecordingVisitor.h"
#include "TreeFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace PelorinTest {
namespace {

/// Nodes of many sizes, each with the name it was made with and the bytes it occupies.
class NodeSet {
public:
    // The name is only recorded here, not handed to the node: a class that stores one gets it
    // again among args. Nodes and Spans grow together, so an index means the same node in both.
    template <class T, class... Args>
    void Make(const std::string& name, Args&&... args) {
        auto node = std::make_unique<T>(std::forward<Args>(args)...);
        // Must come before the move below, which leaves node null. The size is taken here because
        // Nodes holds plain ASTBase pointers, which no longer tell the class.
        Spans.push_back({node.get(), sizeof(T), name});
        Nodes.push_back(std::move(node));
    }

    // Adds eight tracked nodes per call, always in the same order, so a node's index modulo 8
    // gives its kind. The sorts made inside the Literal and the NTDef are nodes too, but have no
    // span of their own.
    void MakeEveryKind(int serial) {
        // Serial 7 gives "node_7_with_a_name_longer_than_a_short_string". The nodes of one call
        // share the name, those of different calls do not, so a node overwritten by one from
        // another call shows up in ExpectIntact.
        const std::string name = "node_" + std::to_string(serial) + "_with_a_name_longer_than_a_short_string";
        // Nodes made with an empty name are those whose names ExpectIntact does not look at; only
        // their memory is checked.
        Make<IntSortExpr>("");
        Make<BVSortExpr>("", SourceLocation::None, 8u);
        Make<NamedSortExpr>(name, SourceLocation::None, name);
        Make<SymbolTerm>(name, SourceLocation::None, name);
        Make<FunTerm>(name, SourceLocation::None, name, std::vector<TermUPtr>());
        Make<Literal>(name, SourceLocation::None, name, std::make_unique<IntSortExpr>());
        Make<NTDef>(name, SourceLocation::None, name, std::make_unique<BoolSortExpr>(), std::vector<GTermUPtr>());
        Make<LetTerm>("", SourceLocation::None, std::vector<std::unique_ptr<LetBindingTerm>>(), nullptr, nullptr);
    }

    // The step must be above zero, or the loop does not end. Freed slots stay in the vector as
    // null, so later indices still match Spans; freeing a slot twice does nothing.
    void FreeEvery(size_t step) {
        for (size_t i = 0; i < Nodes.size(); i += step) {
            Nodes[i].reset();
        }
    }

    /// No two live nodes share a byte, and each still holds its name.
    void ExpectIntact() const {
        std::vector<std::pair<const char*, size_t>> live;
        for (size_t i = 0; i < Nodes.size(); ++i) {
            // The span of a freed node must be left out: its bytes may already belong to a node
            // made later, which would look like an overlap.
            if (Nodes[i] == nullptr) {
                continue;
            }
            live.emplace_back(static_cast<const char*>(Spans[i].Node), Spans[i].Size);
            const std::string& name = Spans[i].Name;
            // The class is found by casting, not by Kind, so this check does not lean on the field
            // that KindAgreement tests. Sorts without a name and lets match no branch.
            if (const auto* symbol = dynamic_cast<const SymbolTerm*>(Nodes[i].get())) {
                EXPECT_EQ(symbol->TheSymbol, name);
            } else if (const auto* fun = dynamic_cast<const FunTerm*>(Nodes[i].get())) {
                EXPECT_EQ(fun->FunName, name);
            } else if (const auto* literal = dynamic_cast<const Literal*>(Nodes[i].get())) {
                EXPECT_EQ(literal->LiteralString, name);
            } else if (const auto* named = dynamic_cast<const NamedSortExpr*>(Nodes[i].get())) {
                EXPECT_EQ(named->Name, name);
            } else if (const auto* rule = dynamic_cast<const NTDef*>(Nodes[i].get())) {
                EXPECT_EQ(rule->Symbol, name);
            }
        }
        // In address order it is enough to compare neighbours: if each node ends at or before the
        // start of the next, no two nodes overlap at all.
        std::sort(live.begin(), live.end());
        for (size_t i = 1; i < live.size(); ++i) {
            // A node of 48 bytes at address 1000 needs its neighbour at 1048 or later. The numbers
            // in the message are places in address order, not indices into Nodes.
            EXPECT_LE(live[i - 1].first + live[i - 1].second, live[i].first) << "nodes " << i - 1 << " and " << i;
        }
    }

private:
    // What was known of a node when it was made. Node is only an address and dangles once the node
    // is freed, so it counts only while the same index in Nodes is not null.
    struct Span {
        const void* Node;
        size_t Size;
        std::string Name;
    };
    // Owns the nodes; null where FreeEvery has freed one.
    std::vector<std::unique_ptr<ASTBase>> Nodes;
    std::vector<Span> Spans;
};

TEST(ASTAllocationTest, LiveNodesOfEverySizeKeepTheirOwnMemory) {
    // Enough nodes to fill more than one block of memory, freed and made again in turns.
    NodeSet nodes;
    // 3000 rounds of eight make 24000 tracked nodes.
    for (int i = 0; i < 3000; ++i) {
        nodes.MakeEveryKind(i);
    }
    nodes.ExpectIntact();
    // Frees indices 0, 3, 6 and so on, 8000 nodes. As 3 and 8 have no common factor, the gaps fall
    // on all eight kinds in turn.
    nodes.FreeEvery(3);
    // The serials go on from the last round, so a new node never has the name of an older one
    // whose memory it may have taken.
    for (int i = 3000; i < 4000; ++i) {
        nodes.MakeEveryKind(i);
    }
    nodes.ExpectIntact();
    // An even step hits the same four kinds in every round: Int sorts, named sorts, function terms
    // and NTDef rules. The other four kinds stay alive between the gaps.
    nodes.FreeEvery(2);
    for (int i = 4000; i < 6000; ++i) {
        nodes.MakeEveryKind(i);
    }
    nodes.ExpectIntact();
}

TEST(ASTCloneTest, ProgramCopyIsDeepAndOutlivesTheOriginal) {
    std::unique_ptr<Program> original = MakeFullProgram();
    std::unique_ptr<Program> copy = original->Clone();

    RecordingVisitor before;
    original->Accept(&before);
    RecordingVisitor cloned;
    copy->Accept(&cloned);
    EXPECT_EQ(cloned.Trace, before.Trace);

    // No node of the copy is shared with the original.
    std::vector<const void*> a = before.Nodes;
    std::vector<const void*> b = cloned.Nodes;
    // set_intersection needs both ranges sorted. Sorting copies leaves the recorded walk order as
    // it was.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::vector<const void*> shared;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(shared));
    EXPECT_TRUE(shared.empty());

    ASSERT_EQ(copy->Cmds.size(), original->Cmds.size());
    for (size_t i = 0; i < copy->Cmds.size(); ++i) {
        EXPECT_EQ(copy->Cmds[i]->Kind, original->Cmds[i]->Kind);
        EXPECT_EQ(copy->Cmds[i]->Location.ToString(), original->Cmds[i]->Location.ToString());
    }
    EXPECT_EQ(copy->Location.LineNum, -1);

    // The first comparison ran while both trees were alive. With the original gone, a copy that
    // still pointed into it would read freed memory in this second walk.
    original.reset();
    EXPECT_EQ(TraceOf(*copy), before.Trace);
}

/// Checks, at every node of a walk, that the kind a node reports is the one of its class: code all
/// over the tool switches on Kind and then casts to the class.
class KindAgreement : public ASTVisitorBase {
public:
    KindAgreement() : ASTVisitorBase("KindAgreement") {}
    std::set<std::string> Checked; ///< every class with a kind, filled on construction
    // Class names met during the walk. Only the overrides made by AGREES add to it, so it can lack
    // names that Checked has but never hold others.
    std::set<std::string> Reached;

// Each use adds a bool member, whose initializer puts the class name into Checked, and an override
// that compares the kind. Members are initialized in the order they are declared, so Checked must
// stay above the uses. The call to the base visitor carries the walk on into the children; without
// it, nodes further down would not be reached.
#define AGREES(Class, KindValue)                                                                                  \
    const bool Checks##Class = Checked.insert(#Class).second;                                                     \
    void Visit##Class(const Class* node) override {                                                               \
        Reached.insert(#Class);                                                                                   \
        EXPECT_EQ(node->Kind, KindValue) << #Class;                                                               \
        ASTVisitorBase::Visit##Class(node);                                                                       \
    }

    // A class with a kind needs a line here. If it has none, the test still passes, since both
    // sets hold only the classes listed.
    AGREES(FunDefCmd, CMDKIND_FUNDEF)
    AGREES(SynthFunCmd, CMDKIND_SYNTHFUN)
    AGREES(SynthInvCmd, CMDKIND_SYNTHINV)
    AGREES(FunDeclCmd, CMDKIND_FUNDECL)
    AGREES(SortDefCmd, CMDKIND_SORTDEF)
    AGREES(SetOptsCmd, CMDKIND_SETOPTS)
    AGREES(VarDeclCmd, CMDKIND_VARDECL)
    AGREES(PrimedVarDeclCmd, CMDKIND_PRIMEDVARDECL)
    AGREES(ConstraintCmd, CMDKIND_CONSTRAINT)
    AGREES(InvConstraintCmd, CMDKIND_INVCONSTRAINT)
    AGREES(SetLogicCmd, CMDKIND_SETLOGIC)
    AGREES(CheckSynthCmd, CMDKIND_CHECKSYNTH)
    AGREES(IntSortExpr, SORTKIND_INT)
    AGREES(BVSortExpr, SORTKIND_BV)
    AGREES(ArraySortExpr, SORTKIND_ARRAY)
    AGREES(RealSortExpr, SORTKIND_REAL)
    AGREES(BoolSortExpr, SORTKIND_BOOL)
    AGREES(FunSortExpr, SORTKIND_FUN)
    AGREES(EnumSortExpr, SORTKIND_ENUM)
    AGREES(NamedSortExpr, SORTKIND_NAMED)
    AGREES(StringSortExpr, SORTKIND_STRING)
    AGREES(FunTerm, TERMKIND_FUN)
    AGREES(LiteralTerm, TERMKIND_LITERAL)
    AGREES(SymbolTerm, TERMKIND_SYMBOL)
    AGREES(LetTerm, TERMKIND_LET)
    AGREES(SymbolGTerm, GTERMKIND_SYMBOL)
    AGREES(FunGTerm, GTERMKIND_FUN)
    AGREES(LiteralGTerm, GTERMKIND_LITERAL)
    AGREES(ConstantGTerm, GTERMKIND_CONSTANT)
    AGREES(VariableGTerm, GTERMKIND_VARIABLE)
    AGREES(LetGTerm, GTERMKIND_LET)

#undef AGREES
};

TEST(ASTKindTest, EveryNodeReportsTheKindOfItsClass) {
    KindAgreement walk;
    MakeFullProgram()->Accept(&walk);
    // A function sort appears in no program; it is built for function entries.
    FunSortExpr funSort(At(1, 1), ListOf<const SortExpr>(IntS(), BoolS()), RealS());
    funSort.Accept(&walk);
    EXPECT_EQ(walk.Reached, walk.Checked) << "a kind of node is missing from the fixture";
}

TEST(ASTCloneTest, ScopesAreCopiedIndependently) {
    std::unique_ptr<FunDefCmd> original = MakeFunDef();
    std::unique_ptr<FunDefCmd> copy = original->CloneFunDef();
    ASSERT_NE(copy->Scope, nullptr);
    EXPECT_NE(copy->Scope.get(), original->Scope.get());
    // Refers into the copy, so it stays valid when the original is destroyed below. The cast
    // relies on the fixture's definition having a let as its body.
    const auto& letCopy = static_cast<const LetTerm&>(*copy->Def);
    ASSERT_NE(letCopy.Scope, nullptr);

    // Changes both scopes of the original after cloning: one gains a name, the let's scope loses
    // all its entries. A table shared with the copy would show either change there.
    original->Scope->CheckedBind("late", std::make_unique<SymbolTableEntry>(STENTRY_ARGUMENT, IntS()));
    static_cast<const LetTerm&>(*original->Def).Scope->EraseIf([](const SymbolTableEntry*) { return true; });
    EXPECT_EQ(copy->Scope->Lookup("late"), nullptr);
    original.reset();

    const SymbolTableEntry* arg = copy->Scope->Lookup("a");
    ASSERT_NE(arg, nullptr);
    EXPECT_EQ(arg->GetKind(), STENTRY_ARGUMENT);
    EXPECT_EQ(arg->GetSort()->ToMangleString(), "Int");
    const SymbolTableEntry* letVar = letCopy.Scope->Lookup("t");
    ASSERT_NE(letVar, nullptr);
    EXPECT_EQ(letVar->GetSort()->ToMangleString(), "Int");
}

TEST(ASTCloneTest, MissingPartsStayMissing) {
    // A definition with no scope yet: cloning must pass the null on, not follow it. The next case
    // is the reverse, a scope that is present beside an empty grammar.
    FunDefCmd unchecked(At(1, 1), "f", ArgList(), IntS(), IntLit("3"), nullptr);
    EXPECT_EQ(unchecked.CloneFunDef()->Scope, nullptr);

    SynthFunCmd noGrammar(At(1, 1), "g", ListOf<ArgSortPair>(Arg("x", IntS())), IntS(), Grammar(),
                          std::make_unique<SymbolTableScope>());
    std::unique_ptr<ASTCmd> copy = noGrammar.Clone();
    const auto& synthCopy = static_cast<const SynthFunCmd&>(*copy);
    EXPECT_TRUE(synthCopy.GrammarRules.empty());
    EXPECT_NE(synthCopy.Scope, nullptr);
    EXPECT_EQ(synthCopy.Arguments.size(), 1u);

    FunTerm nullary(At(1, 1), "c", {});
    std::unique_ptr<Term> nullaryCopy = nullary.Clone();
    EXPECT_TRUE(static_cast<const FunTerm&>(*nullaryCopy).Args.empty());
    EXPECT_EQ(static_cast<const FunTerm&>(*nullaryCopy).FunName, "c");
}

TEST(ASTCloneTest, ValueFieldsSurviveTheCopy) {
    PrimedVarDeclCmd primed(At(2, 3), "x", IntS());
    EXPECT_EQ(primed.PrimedName, "x!");
    EXPECT_EQ(static_cast<const PrimedVarDeclCmd&>(*primed.Clone()).PrimedName, "x!");

    // Trying all three kinds catches a clone that falls back on a fixed one, which could match
    // only a single round.
    for (VariableKind kind : {VARKIND_LOCAL, VARKIND_INPUT, VARKIND_ANY}) {
        VariableGTerm variable(At(1, 1), BoolS(), kind);
        EXPECT_EQ(static_cast<const VariableGTerm&>(*variable.Clone()).VarKind, kind);
    }

    SetOptsCmd opts(At(1, 1), {{"a", "1"}, {"b", "two"}});
    EXPECT_EQ(static_cast<const SetOptsCmd&>(*opts.Clone()).Opts, opts.Opts);

    InvConstraintCmd inv(At(1, 1), "inv", "pre", "trans", "post");
    // The clone is held in a variable because the reference below is used in a later statement.
    // The one-line checks above read their temporary clone before the statement ends, and it with
    // it.
    std::unique_ptr<ASTCmd> invClone = inv.Clone();
    const auto& invCopy = static_cast<const InvConstraintCmd&>(*invClone);
    // The four names differ, so one joined string shows a lost name as well as two that were
    // swapped.
    EXPECT_EQ(invCopy.InvFunName + invCopy.PreFunName + invCopy.TransFunName + invCopy.PostFunName,
              "invpretranspost");

    Literal literal(At(4, 5), "#x0F", BVS(8));
    std::unique_ptr<Literal> literalCopy = literal.Clone();
    EXPECT_EQ(literalCopy->LiteralString, "#x0F");
    // The clone has a sort object of its own, at another address but equal in value.
    EXPECT_NE(literalCopy->LiteralSort.get(), literal.LiteralSort.get());
    EXPECT_TRUE(literalCopy->LiteralSort->Equals(*literal.LiteralSort));
    EXPECT_EQ(literalCopy->Location.ToString(), "Line: 4, Col: 5");

    // Shared or owned, a clone's sort outlives the original literal.
    for (auto make : {+[] { return LiteralSortRef::Shared(SORTKIND_INT); }, +[] { return LiteralSortRef::BitVector(80); }}) {
        auto original = std::make_unique<Literal>(At(1, 2), "7", make());
        std::unique_ptr<Literal> copy = original->Clone();
        // Read before the reset, since the original's sort may go with it.
        const SortKind kind = original->LiteralSort->Kind;
        original.reset();
        EXPECT_EQ(copy->LiteralSort->Kind, kind);
        EXPECT_EQ(copy->LiteralString, "7");
    }
}

// The arguments of an application own their terms, up to two in the list itself and more in a
// block of their own: every way of making, moving and replacing one keeps each term exactly once
// (the sanitizer build sees a leak, a double free or a read of a list that is gone).
TEST(ASTTermListTest, ListsOwnTheirTermsThroughMovesAndReplacement) {
    TermList fromVector(ListOf<Term>(Sym("a"), IntLit("1"), App("g", Sym("b"))));
    ASSERT_EQ(fromVector.size(), 3u);
    EXPECT_EQ(TraceOf(*fromVector[2]), TraceOf(*App("g", Sym("b"))));
    EXPECT_EQ(static_cast<const SymbolTerm&>(*fromVector.at(0)).TheSymbol, "a");
    // Valid indices are 0 to 2 here; at() checks the bound and throws for 3.
    EXPECT_THROW(fromVector.at(3), std::out_of_range);

    // Taken over from plain pointers, as the parser hands its pending terms over.
    Term* pending[] = {Sym("x").release(), Sym("y").release()};
    // release() gave up ownership, so from here the list alone frees x and y. The pending array is
    // kept only to compare addresses.
    TermList taken(std::begin(pending), std::end(pending));
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].get(), pending[0]);
    EXPECT_EQ(taken[1].get(), pending[1]);
    // An empty range takes no term, so x does not get a second owner.
    TermList none(std::begin(pending), std::begin(pending));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.begin(), none.end());

    TermList moved(std::move(taken));
    EXPECT_TRUE(taken.empty());
    ASSERT_EQ(moved.size(), 2u);
    moved = std::move(fromVector); // the two terms it held are freed
    EXPECT_EQ(moved.size(), 3u);
    EXPECT_TRUE(fromVector.empty());

    // Terms held in the list itself move to the new list's room: the old list may go at once.
    for (auto count : {1, 2, 3}) {
        std::vector<TermUPtr> terms;
        for (int i = 0; i < count; ++i) {
            // Names the terms p, q, r in order, so that a lost or swapped term can be told from
            // its neighbours.
            terms.push_back(Sym(std::string(1, static_cast<char>('p' + i))));
        }
        // On the heap, so that the source list itself can be destroyed straight after the move.
        auto source = std::make_unique<TermList>(std::move(terms));
        TermList byMove(std::move(*source));
        source.reset();
        // The targets start out filled in both ways, four terms in a block here and one in the
        // list itself below. With counts of 1 to 3, terms of either storage replace terms of the
        // other.
        TermList byAssignment(ListOf<Term>(Sym("z"), Sym("z"), Sym("z"), Sym("z")));
        byAssignment = std::move(byMove);
        TermList heldBefore(ListOf<Term>(Sym("z")));
        heldBefore = std::move(byAssignment);
        ASSERT_EQ(heldBefore.size(), static_cast<size_t>(count));
        EXPECT_TRUE(byMove.empty() && byAssignment.empty());
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(static_cast<const SymbolTerm&>(*heldBefore[i]).TheSymbol, std::string(1, static_cast<char>('p' + i)));
        }
        // The same again through a node: the terms move into its Args and out again, and must
        // survive the node's end.
        auto app = std::make_unique<FunTerm>(At(1, 1), "h", std::move(heldBefore));
        TermList out(std::move(app->Args));
        app.reset();
        EXPECT_EQ(static_cast<const SymbolTerm&>(*out[count - 1]).TheSymbol, std::string(1, static_cast<char>('p' + count - 1)));
    }

    // Holds the three terms a, 1 and (g b), which reached moved by assignment above.
    FunTerm app(At(1, 1), "f", std::move(moved));
    std::unique_ptr<Term> copy = app.Clone();
    const auto& args = static_cast<const FunTerm&>(*copy).Args;
    ASSERT_EQ(args.size(), 3u);
    for (size_t i = 0; i < args.size(); ++i) {
        EXPECT_NE(args[i].get(), app.Args[i].get());
        EXPECT_EQ(TraceOf(*args[i]), TraceOf(*app.Args[i]));
    }
}

// A literal term holds its literal in its own node; its place, text and sort come from the
// literal it was made of, and a clone keeps them apart from the original.
TEST(ASTCloneTest, LiteralTermsKeepTheirLiteralsPlaceTextAndSort) {
    // The plus sign turns each lambda into a plain function pointer. Without it the two would have
    // different types and could not stand in one list.
    for (auto make : {+[] { return LiteralSortRef::Shared(SORTKIND_INT); }, +[] { return LiteralSortRef::BitVector(80); }}) {
        auto original = std::make_unique<LiteralTerm>(At(3, 9), std::make_unique<Literal>(At(3, 4), "#b01", make()));
        // The term is at column 9 and its literal at column 4, so a mix-up of the two places would
        // show.
        EXPECT_EQ(original->TheLiteral->Location.ToString(), "Line: 3, Col: 4");
        std::unique_ptr<Term> copy = original->Clone();
        const SortKind kind = original->TheLiteral->LiteralSort->Kind;
        const bool shared = original->TheLiteral->LiteralSort.IsShared();
        const SortExpr* originalSort = original->TheLiteral->LiteralSort.get();
        // Refers into the copy and so outlives the original; originalSort does not, and is
        // compared only before the reset.
        const auto& literal = *static_cast<const LiteralTerm&>(*copy).TheLiteral;
        // A shared sort is the same object in both literals, while an owned one must have been
        // copied to a new address.
        EXPECT_EQ(literal.LiteralSort.get() == originalSort, shared);
        original.reset();
        EXPECT_EQ(copy->Location.ToString(), "Line: 3, Col: 9");
        EXPECT_EQ(literal.Location.ToString(), "Line: 3, Col: 4");
        EXPECT_EQ(literal.LiteralString, "#b01");
        EXPECT_EQ(literal.LiteralSort->Kind, kind);
    }
}

} // namespace
} // namespace PelorinTest
