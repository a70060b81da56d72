#pragma once

#include "SourceLocation.h"

#include <cstddef>

namespace PelorinParser {

class ASTVisitorBase;

/// Root of every node class. Each family adds a Clone returning its own owning pointer.
class ASTBase {
public:
    explicit constexpr ASTBase(const SourceLocation& location) : Location(location) {}
    virtual ~ASTBase() = default;
    ASTBase(const ASTBase&) = delete;
    ASTBase& operator=(const ASTBase&) = delete;

    virtual void Accept(ASTVisitorBase* visitor) const = 0;

    /// Nodes come from pools of free blocks by size, not one malloc each: a large file makes tens of
    /// thousands of them. Sanitizer builds take each from the global heap, so that leaks show.
    static void* operator new(std::size_t size);
    static void operator delete(void* node, std::size_t size) noexcept;

    SourceLocation Location;
};

} // namespace PelorinParser
