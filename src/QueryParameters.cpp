/*
 * Finds definitions whose bodies depend on declared variables and rebuilds them, their callers and
 * the affected constraints so that the dependence becomes explicit arguments. Apply first scans
 * the benchmark's definitions cheaply and returns if none qualifies. Otherwise it walks the
 * commands in order, with a fresh CallRewriter for each, which reads the map of definitions
 * extended so far and reports the variables it reached. A definition's result enters the map
 * before the next command is looked at. Scope guards hold formals and let names in the table
 * during a rewrite, so lookup decides what is hidden.
 */
#include "QueryParameters.h"

#include "ASTCmd.h"
#include "InVisitor.h"
#include "PelorinParserException.h"
#include "PushedScope.h"
#include "SymbolTable.h"

#include <algorithm>
#include <map>
#include <set>

namespace PelorinParser {

namespace {

using VarNames = std::set<std::string>;

/// The definitions given parameters: function key to the declared variables they take, in order.
using Extended = std::map<std::string, VarNames>;

/// The scope of a definition's formals for the guard's lifetime (a fresh one if it has none).
class FormalsInScope {
public:
    FormalsInScope(SymbolTable* table, const FunDefCmd& def) {
        if (def.Scope != nullptr) {
            Borrowed = std::make_unique<BorrowedScope>(table, def.Scope.get());
        } else {
            Fresh = std::make_unique<PushedScope>(table);
        }
    }

private:
    std::unique_ptr<BorrowedScope> Borrowed;
    std::unique_ptr<PushedScope> Fresh;
};

// The kind test matters because a lookup can also find a formal or let variable of that name;
// those, like unknown names, give false.
bool IsDeclaredVariable(const SymbolTable& table, const std::string& name) {
    const SymbolTableEntry* entry = table.Lookup(name);
    return entry != nullptr && entry->GetKind() == STENTRY_VARIABLE;
}

/// Whether term names a declared variable that no formal or let variable hides. Costs one lookup
/// per symbol and no sort computation: the common benchmark has no such definition at all.
bool NamesDeclaredVariable(const SymbolTable& table, const Term& term, std::vector<std::string>& letNames) {
    switch (term.Kind) {
    case TERMKIND_SYMBOL: {
        const std::string& name = static_cast<const SymbolTerm&>(term).TheSymbol;
        return std::find(letNames.begin(), letNames.end(), name) == letNames.end() &&
               IsDeclaredVariable(table, name);
    }
    case TERMKIND_FUN: {
        const auto& args = static_cast<const FunTerm&>(term).Args;
        return std::any_of(args.begin(), args.end(),
                           [&](const TermUPtr& arg) { return NamesDeclaredVariable(table, *arg, letNames); });
    }
    case TERMKIND_LET: {
        const auto& let = static_cast<const LetTerm&>(term);
        const size_t outer = letNames.size();
        bool found = false;
        for (const auto& binding : let.Bindings) {
            found = found || NamesDeclaredVariable(table, *binding->BoundToTerm, letNames);
            // Pushed only after the bound term was searched, so in (let ((x x)) 1) the inner x
            // still counts as the declared one, while later bindings and the body see it hidden.
            letNames.push_back(binding->VarName);
        }
        found = found || NamesDeclaredVariable(table, *let.BoundInTerm, letNames);
        // Cutting back to the old length keeps an outer let's entry of the same name, which
        // erasing by name would lose.
        letNames.resize(outer);
        return found;
    }
    case TERMKIND_LITERAL:
        break;
    }
    return false;
}

/// Copies a term with the declared variables passed to every call of an extended definition, and
/// gathers the declared variables the term reaches, directly or through those calls.
class CallRewriter {
public:
    CallRewriter(SymbolTable& table, const Extended& extended) : Table(table), Ext(extended) {
        for (const auto& def : Ext) {
            // Keeps the part of the key before the separator, so f_@_Int gives f. This is only a
            // cheap filter: overloads share a name, and ExtraOf decides by the full key.
            Names.insert(def.first.substr(0, def.first.find("_@_")));
        }
    }

    TermUPtr Rewrite(const Term& term) {
        switch (term.Kind) {
        case TERMKIND_SYMBOL:
            return RewriteSymbol(static_cast<const SymbolTerm&>(term));
        case TERMKIND_FUN:
            return RewriteApplication(static_cast<const FunTerm&>(term));
        case TERMKIND_LET:
            return RewriteLet(static_cast<const LetTerm&>(term));
        case TERMKIND_LITERAL:
            break;
        }
        return term.Clone();
    }

    // Being a sorted set, it fixes one order for the new formals and for the arguments at every
    // call, so the two always line up.
    VarNames Reached;
    bool Changed = false; ///< some call passes variables now

private:
    /// The variables that the definition under key takes, or null if it takes none.
    const VarNames* ExtraOf(const std::string& name, const std::vector<const SortExpr*>& argSorts) const {
        const SymbolTableEntry* entry = Table.LookupFun(name, argSorts);
        if (entry == nullptr || entry->GetKind() != STENTRY_USER_FUNCTION) {
            return nullptr;
        }
        auto found = Ext.find(Table.MangleFunName(name, argSorts));
        return found == Ext.end() ? nullptr : &found->second;
    }

    // Appends the variables after the call's own arguments: with vars {x, y}, (f 1) becomes (f 1 x
    // y). Recording them in Reached as well makes the enclosing definition take them in turn,
    // which carries the need up a chain of calls.
    void Pass(const std::string& callee, const VarNames& vars, std::vector<TermUPtr>& args, const Term& call) {
        for (const std::string& var : vars) {
            if (!IsDeclaredVariable(Table, var)) {
                throw PelorinParserException("The verification query cannot pass the declared variable \"" + var +
                                             "\" to " + callee + ": a local name hides it there.");
            }
            args.push_back(std::make_unique<SymbolTerm>(call.Location, var));
            Reached.insert(var);
        }
        Changed = true;
    }

    TermUPtr RewriteSymbol(const SymbolTerm& symbol) {
        const std::string& name = symbol.TheSymbol;
        // Naming a variable directly sets Reached but not Changed, since the symbol itself stays
        // as it is.
        if (IsDeclaredVariable(Table, name)) {
            Reached.insert(name);
        } else if (Names.count(name) != 0) {
            // A definition without arguments, named without parentheses.
            if (const VarNames* vars = ExtraOf(name, {})) {
                std::vector<TermUPtr> args;
                Pass(name, *vars, args, symbol);
                return std::make_unique<FunTerm>(symbol.Location, name, std::move(args));
            }
        }
        return symbol.Clone();
    }

    TermUPtr RewriteApplication(const FunTerm& app) {
        std::vector<TermUPtr> args;
        args.reserve(app.Args.size());
        for (const auto& arg : app.Args) {
            args.push_back(Rewrite(*arg));
        }
        // Sorts are computed only where the name can be an extended definition.
        if (Names.count(app.FunName) != 0) {
            std::vector<const SortExpr*> argSorts;
            for (const auto& arg : app.Args) {
                // Sorts come from the original arguments, because the table still knows each
                // definition by its original signature; a rewritten inner call has extra arguments
                // that would not match it.
                argSorts.push_back(arg->GetTermSort(&Table));
            }
            if (const VarNames* vars = ExtraOf(app.FunName, argSorts)) {
                Pass(app.FunName, *vars, args, app);
            }
        }
        return std::make_unique<FunTerm>(app.Location, app.FunName, std::move(args));
    }

    TermUPtr RewriteLet(const LetTerm& let) {
        PushedScope scope(&Table);
        std::vector<std::unique_ptr<LetBindingTerm>> bindings;
        for (const auto& binding : let.Bindings) {
            TermUPtr bound = Rewrite(*binding->BoundToTerm);
            // Binding follows the rewrite of the bound term, so that term does not see its own
            // name. The original term is bound, as the copy is about to be moved into the new
            // node.
            Table.BindLetVariable(binding->VarName, binding->BoundToTerm.get());
            bindings.push_back(std::make_unique<LetBindingTerm>(
                binding->Location, binding->VarName, binding->VarSort ? binding->VarSort->Clone() : nullptr,
                std::move(bound)));
        }
        TermUPtr body = Rewrite(*let.BoundInTerm);
        return std::make_unique<LetTerm>(let.Location, std::move(bindings), std::move(body), nullptr);
    }

    SymbolTable& Table;
    const Extended& Ext;
    std::set<std::string> Names; ///< names of the extended definitions
};

// The pointers belong to def and must not outlive it. Apply builds its map key from these original
// sorts, the same ones ExtraOf derives from a call's arguments.
std::vector<const SortExpr*> FormalSorts(const FunDefCmd& def) {
    std::vector<const SortExpr*> sorts;
    for (const auto& arg : def.Arguments) {
        sorts.push_back(arg->Sort.get());
    }
    return sorts;
}

/// A copy of def with body in place of its own and, when vars is not empty, the declared
/// variables as further formals.
std::unique_ptr<FunDefCmd> WithParameters(const SymbolTable& table, const FunDefCmd& def, TermUPtr body,
                                          const VarNames& vars) {
    ArgList args;
    for (const auto& arg : def.Arguments) {
        args.push_back(arg->Clone());
    }
    for (const std::string& var : vars) {
        // The lookup needs no null check: each name in vars was found as a declared variable
        // during the rewrite. A formal of the same name would have hidden it, so no formal is
        // added twice.
        args.push_back(std::make_unique<ArgSortPair>(def.Location, var, table.Lookup(var)->GetSort()->Clone()));
    }
    return std::make_unique<FunDefCmd>(def.Location, def.FunName, std::move(args), def.RetSort->Clone(),
                                       std::move(body), nullptr);
}

// Looking for direct uses is enough, since an indirect use needs some definition with a direct
// one.
bool AnyDefinitionNamesDeclaredVariable(SymbolTable& table, const std::vector<const ASTCmd*>& benchmarkCmds) {
    for (const ASTCmd* cmd : benchmarkCmds) {
        if (cmd->Kind != CMDKIND_FUNDEF) {
            continue;
        }
        const auto& def = static_cast<const FunDefCmd&>(*cmd);
        FormalsInScope formals(&table, def);
        std::vector<std::string> letNames;
        if (NamesDeclaredVariable(table, *def.Def, letNames)) {
            return true;
        }
    }
    return false;
}

} // namespace

// On return cmds may point into Rewritten, so this object must outlive the use of cmds.
void QueryParameters::Apply(SymbolTable& table, const InVisitor& facts, std::vector<const ASTCmd*>& cmds,
                            std::vector<std::string>& prefixes) {
    const std::vector<const ASTCmd*>& benchmarkCmds = facts.CollectedCmds;
    if (!AnyDefinitionNamesDeclaredVariable(table, benchmarkCmds)) {
        return;
    }
    // Definitions only call those before them, so one pass in order sees every callee first.
    Extended extended;
    for (size_t i = 0; i < cmds.size(); ++i) {
        const ASTCmd* cmd = cmds[i];
        // Made anew for each command, so Reached and Changed start empty and the names include
        // definitions extended just before.
        CallRewriter rewriter(table, extended);
        if (cmd->Kind == CMDKIND_FUNDEF) {
            const auto& def = static_cast<const FunDefCmd&>(*cmd);
            const bool isAnswer = benchmarkCmds[i]->Kind != CMDKIND_FUNDEF;
            TermUPtr body;
            {
                // The block closes the formals' scope before WithParameters looks up the
                // variables' sorts in the table.
                FormalsInScope formals(&table, def);
                body = rewriter.Rewrite(*def.Def);
            }
            const VarNames none;
            // An answer never enters the map, so its callers pass it nothing extra; its own calls
            // to extended definitions are still rewritten, which is why Changed is tested
            // separately.
            const VarNames& params = isAnswer ? none : rewriter.Reached;
            if (params.empty() && !rewriter.Changed) {
                continue;
            }
            if (!params.empty()) {
                extended[table.MangleFunName(def.FunName, FormalSorts(def))] = params;
            }
            Rewritten.push_back(WithParameters(table, def, std::move(body), params));
        } else if (cmd->Kind == CMDKIND_CONSTRAINT) {
            TermUPtr term = rewriter.Rewrite(*static_cast<const ConstraintCmd&>(*cmd).TheTerm);
            // A constraint that only names variables itself keeps its old command and prefix.
            if (!rewriter.Changed) {
                continue;
            }
            // The prefix must cover both kinds of variable: if f takes x, (>= (f y) 0) becomes (>=
            // (f y x) 0) and Reached is {x, y}.
            prefixes[i] = facts.ForallPrefix(rewriter.Reached);
            Rewritten.push_back(std::make_unique<ConstraintCmd>(cmd->Location, std::move(term)));
        } else {
            continue;
        }
        // Both branches that get here have just added one command. Growth of the vector moves the
        // owning pointers, not the commands, so earlier entries of cmds stay valid.
        cmds[i] = Rewritten.back().get();
    }
}

} // namespace PelorinParser
