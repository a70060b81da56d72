#include "RecordingVisitor.h"
#include "TreeFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace PelorinTest {
namespace {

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

    original.reset();
    EXPECT_EQ(TraceOf(*copy), before.Trace);
}

TEST(ASTKindTest, EveryClassStoresItsKind) {
    const std::vector<CmdKind> expected = {
        CMDKIND_SETLOGIC, CMDKIND_SETOPTS,  CMDKIND_SORTDEF,    CMDKIND_SORTDEF,       CMDKIND_VARDECL,
        CMDKIND_VARDECL,  CMDKIND_PRIMEDVARDECL, CMDKIND_FUNDECL, CMDKIND_FUNDEF,     CMDKIND_SYNTHFUN,
        CMDKIND_SYNTHINV, CMDKIND_CONSTRAINT, CMDKIND_INVCONSTRAINT, CMDKIND_CHECKSYNTH,
    };
    std::unique_ptr<Program> program = MakeFullProgram();
    ASSERT_EQ(program->Cmds.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(program->Cmds[i]->Kind, expected[i]) << "command " << i;
    }
    EXPECT_EQ(CMDKIND_CHECKSYNTH, 11);

    const SynthFunCmd& synth = static_cast<const SynthFunCmd&>(*program->Cmds[9]);
    std::vector<GTermKind> gkinds;
    for (const GTermUPtr& g : synth.GrammarRules[0]->Expansions) {
        gkinds.push_back(g->Kind);
    }
    EXPECT_EQ(gkinds, (std::vector<GTermKind>{GTERMKIND_FUN, GTERMKIND_SYMBOL, GTERMKIND_LITERAL, GTERMKIND_CONSTANT,
                                              GTERMKIND_VARIABLE, GTERMKIND_LET}));

    const FunDefCmd& def = static_cast<const FunDefCmd&>(*program->Cmds[8]);
    const auto& let = static_cast<const LetTerm&>(*def.Def);
    EXPECT_EQ(let.Kind, TERMKIND_LET);
    EXPECT_EQ(let.BoundInTerm->Kind, TERMKIND_FUN);
    const auto& plus = static_cast<const FunTerm&>(*let.Bindings[0]->BoundToTerm);
    EXPECT_EQ(plus.Args[0]->Kind, TERMKIND_SYMBOL);
    EXPECT_EQ(plus.Args[1]->Kind, TERMKIND_LITERAL);
}

TEST(ASTCloneTest, ScopesAreCopiedIndependently) {
    std::unique_ptr<FunDefCmd> original = MakeFunDef();
    std::unique_ptr<FunDefCmd> copy = original->CloneFunDef();
    ASSERT_NE(copy->Scope, nullptr);
    EXPECT_NE(copy->Scope.get(), original->Scope.get());
    const auto& letCopy = static_cast<const LetTerm&>(*copy->Def);
    ASSERT_NE(letCopy.Scope, nullptr);

    original->Scope->CheckedBind("late", std::make_unique<SymbolTableEntry>(STENTRY_ARGUMENT, IntS()));
    static_cast<const LetTerm&>(*original->Def).Scope->Bindings.clear();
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

    for (VariableKind kind : {VARKIND_LOCAL, VARKIND_INPUT, VARKIND_ANY}) {
        VariableGTerm variable(At(1, 1), BoolS(), kind);
        EXPECT_EQ(static_cast<const VariableGTerm&>(*variable.Clone()).VarKind, kind);
    }

    SetOptsCmd opts(At(1, 1), {{"a", "1"}, {"b", "two"}});
    EXPECT_EQ(static_cast<const SetOptsCmd&>(*opts.Clone()).Opts, opts.Opts);

    InvConstraintCmd inv(At(1, 1), "inv", "pre", "trans", "post");
    std::unique_ptr<ASTCmd> invClone = inv.Clone();
    const auto& invCopy = static_cast<const InvConstraintCmd&>(*invClone);
    EXPECT_EQ(invCopy.InvFunName + invCopy.PreFunName + invCopy.TransFunName + invCopy.PostFunName,
              "invpretranspost");

    Literal literal(At(4, 5), "#x0F", BVS(8));
    std::unique_ptr<Literal> literalCopy = literal.Clone();
    EXPECT_EQ(literalCopy->LiteralString, "#x0F");
    EXPECT_NE(literalCopy->LiteralSort.get(), literal.LiteralSort.get());
    EXPECT_TRUE(literalCopy->LiteralSort->Equals(*literal.LiteralSort));
    EXPECT_EQ(literalCopy->Location.ToString(), "Line: 4, Col: 5");
}

} // namespace
} // namespace PelorinTest
