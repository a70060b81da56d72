/*
 * Models the commands of an input as a tree of owning nodes: one class for each command, under a
 * common base, with a root that keeps them in input order. A pass reaches the concrete class
 * through Accept, or switches on Kind and casts statically, so tag and class must agree. Nodes
 * cannot be copied by assignment or construction, only through Clone, which duplicates the
 * subtree. Scopes are the one part filled in after construction, and that works on const nodes as
 * well.
 */
#pragma once

#include "GTerm.h"
#include "Term.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace PelorinParser {

/// A formal argument with its sort.
class ArgSortPair : public ASTBase {
public:
    ArgSortPair(const SourceLocation& location, std::string_view name, SortExprUPtr sort);
    void Accept(ASTVisitorBase* visitor) const override;
    std::unique_ptr<ArgSortPair> Clone() const;

    std::string Name;
    SortExprUPtr Sort;
};

using ArgList = std::vector<std::unique_ptr<ArgSortPair>>;

/// The sorts of the formal arguments, borrowed, in order.
std::vector<const SortExpr*> SortsOf(const ArgList& arguments);
using Grammar = std::vector<std::unique_ptr<NTDef>>;
using ScopeUPtr = std::unique_ptr<SymbolTableScope>;

// The value decides which static_cast is valid, so each class passes its own. A kind added here
// falls into the default case of CommandReadsBack and counts as reading back unchanged. SYNTHINV,
// PRIMEDVARDECL and INVCONSTRAINT do not: one of them makes CompileBenchmark drop its tree, and
// the compiled text is parsed again.
enum CmdKind : int32_t {
    CMDKIND_FUNDEF = 0,
    CMDKIND_SYNTHFUN = 1,
    CMDKIND_SYNTHINV = 2,
    CMDKIND_FUNDECL = 3,
    CMDKIND_SORTDEF = 4,
    CMDKIND_SETOPTS = 5,
    CMDKIND_VARDECL = 6,
    CMDKIND_PRIMEDVARDECL = 7,
    CMDKIND_CONSTRAINT = 8,
    CMDKIND_INVCONSTRAINT = 9,
    CMDKIND_SETLOGIC = 10,
    CMDKIND_CHECKSYNTH = 11,
};

// Kind lets code choose a command without a visitor or a dynamic_cast, as ExplainAnswers does when
// it picks out the functions to synthesise.
class ASTCmd : public ASTBase {
public:
    virtual std::unique_ptr<ASTCmd> Clone() const = 0;

    const CmdKind Kind;

protected:
    ASTCmd(const SourceLocation& location, CmdKind kind) : ASTBase(location), Kind(kind) {}
};

// Also the form in which answers are read: AnswersFunction compares the name, the number of
// arguments and the kinds of the resolved sorts with those of a SynthFunCmd.
class FunDefCmd : public ASTCmd {
public:
    /// The parser passes a null scope; the declaration checker stores the argument scope.
    FunDefCmd(const SourceLocation& location, std::string_view funName, ArgList arguments,
              SortExprUPtr retSort, TermUPtr def, ScopeUPtr scope);
    ~FunDefCmd() override;
    void Accept(ASTVisitorBase* visitor) const override;
    std::unique_ptr<ASTCmd> Clone() const override;
    std::unique_ptr<FunDefCmd> CloneFunDef() const;
    // Const because visitors receive const nodes, and the scope is stored during such a visit.
    void SetScope(ScopeUPtr scope) const;

    std::string FunName;
    ArgList Arguments;
    SortExprUPtr RetSort;
    // CommandReadsBack dereferences this without a test, so a parsed definition must have a body.
    TermUPtr Def;
    mutable ScopeUPtr Scope;
};

// When rules are present, RequireStartAxiom throws unless one of them has the symbol "Start"; an
// empty grammar passes.
class SynthFunCmd : public ASTCmd {
public:
    SynthFunCmd(const SourceLocation& location, std::string_view funName, ArgList arguments,
                SortExprUPtr retSort, Grammar grammarRules, ScopeUPtr scope);
    ~SynthFunCmd() override;
    void Accept(ASTVisitorBase* visitor) const override;
    std::unique_ptr<ASTCmd> Clone() const override;
    void SetScope(ScopeUPtr scope) const;

    std::string FunName;
    ArgList Arguments;
    SortExprUPtr RetSort;
    Grammar GrammarRules; ///< empty when no grammar is written
    mutable ScopeUPtr Scope;
};

/// An invariant to synthesise; its result is always Bool.
class SynthInvCmd : public ASTCmd {
public:
    SynthInvCmd(const SourceLocation& location, std::string_view funName, ArgList arguments,
                Grammar grammarRules, ScopeUPtr scope);
    ~SynthInvCmd() override;
    void Accept(ASTVisitorBase* visitor) const override;
    std::unique_ptr<ASTCmd> Clone() const override;
    void SetScope(ScopeUPtr scope) const;

    std::string FunName;
    ArgList Arguments;
    Grammar GrammarRules;
    mutable ScopeUPtr Scope;
};

// Holds argument sorts but no argument names, so there is nothing to put in a scope. The length of
// ArgSorts is the arity, zero for a constant.
class FunDeclCmd : public ASTCmd {
public:
    FunDeclCmd(const SourceLocation& location, std::string_view funName, std::vector<SortExprUPtr> argSorts,
               SortExprUPtr retSort);
    void Accept(ASTVisitorBase* visitor) const override;
    std::unique_ptr<ASTCmd> Clone() const override;

    std::string FunName;
    std::vector<SortExprUPtr> ArgSorts;
    SortExprUPtr RetSort;
};

class SortDefCmd : public ASTCmd {
public:
    SortDefCmd(const SourceLocation& location, std::string_view name, SortExprUPtr sort);
    void Accept(ASTVisitorBase* visitor) const override;
    std::unique_ptr<ASTCmd> Clone() const override;

    std::string Name;
    SortExprUPtr Sort;
};

// A list of pairs rather than a map, so a name given twice keeps both entries.
class SetOptsCmd : public ASTCmd {
public:
    SetOptsCmd(const SourceLocation& location, const std::vector<std::pair<std::string, std::string>>& opts);
    void Accept(ASTVisitorBase* visitor) const override;
    std::unique_ptr<ASTCmd> Clone() const override;

    std::vector<std::pair<std::string, std::string>> Opts; ///< (name, value) in written order
};

class VarDeclCmd : public ASTCmd {
public:
    VarDeclCmd(const SourceLocation& location, std::string_view varName, SortExprUPtr varSort);
    void Accept(ASTVisitorBase* visitor) const override;
    std::unique_ptr<ASTCmd> Clone() const override;

    std::string VarName;
    SortExprUPtr VarSort;
};

class PrimedVarDeclCmd : public ASTCmd {
public:
    /// PrimedName is always varName + "!".
    PrimedVarDeclCmd(const SourceLocation& location, std::string_view varName, SortExprUPtr varSort);
    void Accept(ASTVisitorBase* visitor) const override;
    std::unique_ptr<ASTCmd> Clone() const override;

    std::string VarName;
    // Computed once by the constructor; assigning VarName later does not update it.
    std::string PrimedName;
    SortExprUPtr VarSort;
};

// Order among constraints matters: PrintCompiled records their texts in sequence, and
// ProgramReadsBack matches the records by counting constraints again.
class ConstraintCmd : public ASTCmd {
public:
    ConstraintCmd(const SourceLocation& location, TermUPtr theTerm);
    void Accept(ASTVisitorBase* visitor) const override;
    std::unique_ptr<ASTCmd> Clone() const override;

    TermUPtr TheTerm;
};

// Refers to its four functions by name only, so a pass has to look them up itself.
class InvConstraintCmd : public ASTCmd {
public:
    InvConstraintCmd(const SourceLocation& location, std::string_view invFunName, std::string_view preFunName,
                     std::string_view transFunName, std::string_view postFunName);
    void Accept(ASTVisitorBase* visitor) const override;
    std::unique_ptr<ASTCmd> Clone() const override;

    std::string InvFunName;
    std::string PreFunName;
    std::string TransFunName;
    std::string PostFunName;
};

class SetLogicCmd : public ASTCmd {
public:
    SetLogicCmd(const SourceLocation& location, std::string_view logicName);
    void Accept(ASTVisitorBase* visitor) const override;
    std::unique_ptr<ASTCmd> Clone() const override;

    std::string LogicName;
};

// Carries no data beyond its location; its kind and its place among the commands are all it says.
class CheckSynthCmd : public ASTCmd {
public:
    explicit CheckSynthCmd(const SourceLocation& location);
    void Accept(ASTVisitorBase* visitor) const override;
    std::unique_ptr<ASTCmd> Clone() const override;
};

/// The commands of one file in input order; located at SourceLocation::None.
class Program : public ASTBase {
public:
    explicit Program(std::vector<std::unique_ptr<ASTCmd>> cmds);
    void Accept(ASTVisitorBase* visitor) const override;
    std::unique_ptr<Program> Clone() const;

    // Other code keeps raw pointers to these commands, and CompiledText compares them by address,
    // so replacing or destroying one while such pointers are in use breaks them.
    std::vector<std::unique_ptr<ASTCmd>> Cmds;
};

} // namespace PelorinParser
