#pragma once

#include "ASTVisitorBase.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace PelorinParser {

class ASTBase;
class GTerm;
class SortExpr;
class SymbolTable;

/// Writes a checked version-1 tree as SyGuS version 2 text. Constructs that version 2 cannot
/// express (local grammar variables, grammar lets, enumerations, declare-fun) throw a PelorinParserException
/// naming the construct; the caller discards what was written by then.
class V2PrintVisitor : public ASTVisitorBase {
public:
    /// symtab is the checked benchmark's table; logic is the name a set-logic command prints.
    V2PrintVisitor(std::ostream& out, const SymbolTable* symtab, const std::string& logic);
    ~V2PrintVisitor() override;

    // Every node has a v2 form or a refusal of its own.
#define PELORIN_AST_NODE(Class) void Visit##Class(const Class* node) override;
#include "ASTNodes.def"

private:
    void Indent();
    void NewLine();
    /// "(keyword name sort)" and a line break.
    void PrintDeclaration(const char* keyword, const std::string& name, const SortExpr& sort);
    void PrintArguments(const std::vector<std::unique_ptr<ArgSortPair>>& args);
    /// The predeclaration list and the grouped rules; the start symbol comes first.
    void PrintGrammar(const std::string& funName, const std::vector<std::unique_ptr<ArgSortPair>>& args,
                      const std::vector<std::unique_ptr<NTDef>>& rules);
    void PrintRule(const NTDef& rule);
    /// Whether an alternative names a symbol that is no non-terminal, argument or known name;
    /// such an alternative derives no term, and version-2 readers refuse it.
    bool DerivesNothing(const GTerm& term) const;
    template <typename Application>
    void PrintApplication(const Application& node);
    /// Throws the error for a construct without a version-2 form.
    [[noreturn]] void NoV2Form(const std::string& construct, const ASTBase& node) const;

    std::ostream& Out;
    const SymbolTable* Symtab;
    const std::string Logic;
    int32_t IndentLevel = 0;
    /// The synthesis function whose grammar is printed, for the messages.
    std::string GrammarOwner;
    /// The non-terminals and arguments of that grammar's function.
    std::vector<std::string> GrammarNames;
};

} // namespace PelorinParser
