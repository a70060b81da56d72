#pragma once

#include "SymbolTable.h"

#include <memory>

namespace PelorinParser {

/// Pushes a fresh scope for the guard's lifetime, so that a check that throws half-way leaves
/// the table as it found it. Release hands the scope over to a node instead of deleting it.
class PushedScope {
public:
    explicit PushedScope(SymbolTable* table) : Table(table) {
        Table->Push();
        Scope = &Table->Innermost();
    }
    ~PushedScope() { Release(); }
    PushedScope(const PushedScope&) = delete;
    PushedScope& operator=(const PushedScope&) = delete;

    /// Pops the scope (once); null when it is gone already.
    std::unique_ptr<SymbolTableScope> Release() {
        // Every inner push is paired by its own guard, so the scope is on top whenever it is here.
        if (Scope == nullptr || Table->ScopeCount() < 2 || &Table->Innermost() != Scope) {
            return nullptr;
        }
        Scope = nullptr;
        return Table->Pop();
    }

private:
    SymbolTable* Table;
    SymbolTableScope* Scope;
};

} // namespace PelorinParser
