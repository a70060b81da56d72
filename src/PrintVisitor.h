#pragma once

#include "ASTVisitorBase.h"
#include "PrintLayout.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace PelorinParser {

class SymbolTable;
class SymbolTableEntry;
class SortExpr;
class Term;
class FunTerm;

/// Writes a tree back out as SyGuS text, byte for byte in a fixed layout. With CompileToCore the
/// invariant commands come out as synth-fun, declare-var and constraint instead.
class PrintVisitor : public ASTVisitorBase {
public:
    /// symtab is read only to expand inv-constraint when compiling; it may be null otherwise.
    /// smtLibNumerals writes a negative numeral or decimal as SMT-LIB has it, (- 1) for -1: a
    /// verification query must be read by every verifier, while SyGuS output keeps -1.
    PrintVisitor(std::ostream& out, const SymbolTable* symtab, bool compileToCore, bool omitLetSorts,
                 bool smtLibNumerals = false);
    ~PrintVisitor() override;

    // Every node class prints, so every operation is overridden.
#define PELORIN_AST_NODE(Class) void Visit##Class(const Class* node) override;
#include "ASTNodes.def"

    /// The text on its way to Out: whoever writes between the printer's nodes writes here, so
    /// that the text stays in order.
    RawWriter& Text() { return Raw; }

    int32_t IndentLevel;
    std::ostream& Out;
    const SymbolTable* Symtab;
    const bool CompileToCore;
    const bool OmitLetSorts;
    const bool SmtLibNumerals;

private:
    /// Out, written token by token.
    RawWriter Raw;
    /// Set while a let binding's sort is printed: enumerations of a define-sort print as its name.
    bool NameEnumerations = false;

    void PrintTerm(const Term& term);
    /// The arguments of an application and its closing parenthesis, written into the writer's
    /// room from pos on; returns where they end.
    char* PrintArguments(const FunTerm& node, char* pos);
    void Indent() { Raw.Indent(IndentLevel); }
    /// A line break; readers of the output (a solver behind a pipe) see every finished line at once.
    void NewLine() { Raw.NewLine(); }
    /// A let of terms or of grammar terms; both print alike but for the line break after "(let (".
    template <typename Let>
    void PrintLet(const Let& node, bool lineAfterOpen);
    /// IND "(keyword name+suffix sort)" NL: the one-line declarations.
    void PrintDeclaration(const char* keyword, const std::string& name, const char* suffix, const SortExpr& sort);
    void PrintSynthHeader(const char* keyword, const std::string& funName,
                          const std::vector<std::unique_ptr<ArgSortPair>>& args);
    void PrintGrammar(const std::vector<std::unique_ptr<NTDef>>& rules);
    void PrintCompiledInvConstraint(const InvConstraintCmd* node);
    /// The definition that a condition of an inv-constraint names over the given sorts; throws if
    /// there is none or if it does not take one formal per sort.
    const FunDefCmd* FindCondition(const InvConstraintCmd* node, const char* role, const std::string& name,
                                   const std::vector<const SortExpr*>& sorts) const;
};

} // namespace PelorinParser
