#pragma once

#include "SourceLocation.h"

namespace PelorinParser {

class ASTVisitorBase;

/// Root of every node class. Each family adds a Clone returning its own owning pointer.
class ASTBase {
public:
    explicit ASTBase(const SourceLocation& location) : Location(location) {}
    virtual ~ASTBase() = default;
    ASTBase(const ASTBase&) = delete;
    ASTBase& operator=(const ASTBase&) = delete;

    virtual void Accept(ASTVisitorBase* visitor) const = 0;

    SourceLocation Location;
};

} // namespace PelorinParser
