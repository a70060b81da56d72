#pragma once

namespace PelorinParser {

class SortExpr;
class SymbolTable;
class Term;

/// The sort of a term that SymtabBuilder has walked in the table's present scopes, as GetTermSort
/// computes it, with the same errors; but each let inside is typed through the scope the walk left
/// in its node, not by binding its variables again. Every let bound inside a bound term would
/// otherwise be typed once more at each enclosing binding: quadratic in the nesting.
const SortExpr* SortOfCheckedTerm(SymbolTable* table, const Term& term);

} // namespace PelorinParser
