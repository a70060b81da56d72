/*
 * Builds the logic name from a set of theory flags. AddLogic seeds a Theories record from the
 * benchmark's own logic, then a TheoryUse visitor walks the program and raises further flags
 * through a reference to the same record. Flags are raised but not cleared, so neither source can
 * undo the other. V2Logic finally spells the flags in a fixed order: arrays, bit vectors, strings,
 * arithmetic.
 */
#include "V2Logic.h"

#include "ASTCmd.h"
#include "ASTVisitorBase.h"

namespace PelorinParser {

namespace {

struct Theories {
    bool Arrays = false;
    bool BitVectors = false;
    bool Strings = false;
    bool Integers = false;
    bool Reals = false;
};

/// Notes the theory of every sort written anywhere in the program, literals' sorts included.
class TheoryUse : public ASTVisitorBase {
public:
    explicit TheoryUse(Theories& used) : ASTVisitorBase("TheoryUse"), Used(used) {}

    void VisitIntSortExpr(const IntSortExpr*) override { Used.Integers = true; }
    void VisitRealSortExpr(const RealSortExpr*) override { Used.Reals = true; }
    void VisitBVSortExpr(const BVSortExpr*) override { Used.BitVectors = true; }
    void VisitStringSortExpr(const StringSortExpr*) override { Used.Strings = true; }
    void VisitArraySortExpr(const ArraySortExpr* node) override {
        Used.Arrays = true;
        // Overriding the visit replaces the base traversal, so it is called here to reach the
        // index and element sorts as well.
        ASTVisitorBase::VisitArraySortExpr(node);
    }
    void VisitLiteral(const Literal* node) override {
        if (node->LiteralSort != nullptr) {
            node->LiteralSort->Accept(this);
        }
    }

private:
    Theories& Used;
};

// A name outside this list raises no flag, and the result then rests on the sorts in the program
// alone.
void AddLogic(const std::string& v1Logic, Theories& theories) {
    if (v1Logic == "LIA") {
        theories.Integers = true;
    } else if (v1Logic == "Reals") {
        theories.Reals = true;
    } else if (v1Logic == "Arrays") {
        theories.Arrays = true;
    } else if (v1Logic == "BV") {
        theories.BitVectors = true;
    } else if (v1Logic == "S") {
        theories.Strings = true;
    } else if (v1Logic == "SLIA") {
        theories.Strings = true;
        theories.Integers = true;
    }
}

} // namespace

// Logic BV with an Int sort in the program raises BitVectors and Integers and gives BVLIA. With no
// flag raised the result is empty, which V2PrintVisitor answers by printing the set-logic
// command's own name.
std::string V2Logic(const std::string& v1Logic, const Program& program) {
    Theories theories;
    AddLogic(v1Logic, theories);
    TheoryUse use(theories);
    program.Accept(&use);

    std::string logic;
    if (theories.Arrays) {
        logic += "A";
    }
    if (theories.BitVectors) {
        logic += "BV";
    }
    if (theories.Strings) {
        logic += "S";
    }
    // The mixed case must be tested first: the LIA branch would otherwise take it and lose the
    // reals.
    if (theories.Integers && theories.Reals) {
        logic += "LIRA";
    } else if (theories.Integers) {
        logic += "LIA";
    } else if (theories.Reals) {
        logic += "LRA";
    }
    // Arrays alone is no SMT-LIB logic; their usual one has integer indices.
    if (logic == "A") {
        logic = "ALIA";
    }
    return logic;
}

} // namespace PelorinParser
