#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>

namespace PelorinParser {

class SortExpr;
class SymbolTableEntry;
class SymbolTableScope;

/// Which built-in theory functions a scope holds without binding them.
struct TheoryView {
    static constexpr uint32_t kSharedWidths = 64;

    bool Base = false;                    ///< core, integers, reals and strings
    std::bitset<kSharedWidths> Widths;    ///< bit-vector functions of width i + 1

    bool Any() const { return Base || Widths.any(); }
};

/// The built-in theory functions, one immutable entry each for the whole process, made on first
/// lookup and shared by every table: loading the theories into a table costs nothing per
/// function, and a copy of a table copies none of them.
class TheoryFunctions {
public:
    TheoryFunctions() = delete;

    /// The entry bound under the key (name, then "_@_" and the mangled sort of each argument)
    /// among the functions that the view holds; null when there is none.
    static const SymbolTableEntry* Find(const std::string& key, const TheoryView& view);
    /// The same for the key that the name and these resolved argument sorts make, without the key.
    static const SymbolTableEntry* FindApplication(const std::string& name, const SortExpr* const* argSorts,
                                                   size_t count, const TheoryView& view);
    /// Binds the bit-vector functions of one width into the scope as entries of its own, for
    /// widths that no view holds.
    static void BindBitVectorFunctions(SymbolTableScope& scope, uint32_t width);
};

} // namespace PelorinParser
