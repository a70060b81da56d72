#pragma once

#include <string>

namespace PelorinParser {

#define PELORIN_AST_NODE(Class) class Class;
#include "ASTNodes.def"

/// Base of every pass over the tree. The default bodies visit the node's children in a fixed
/// order and do nothing else; a pass overrides what it cares about.
class ASTVisitorBase {
public:
    explicit ASTVisitorBase(const std::string& name) : Name(name) {}
    virtual ~ASTVisitorBase() = default;

    // One operation per node class, void Visit<Class>(const Class* node), in the order of the list.
#define PELORIN_AST_NODE(Class) virtual void Visit##Class(const Class* node);
#include "ASTNodes.def"

    const std::string Name;
};

} // namespace PelorinParser
