#pragma once

#include <memory>
#include <vector>

namespace PelorinParser {

/// Deep copy of an optional child: a null child stays null.
template <typename T>
auto CloneOrNull(const std::unique_ptr<T>& node) -> decltype(node->Clone()) {
    return node ? node->Clone() : nullptr;
}

/// Deep copy of a list of children, first to last.
template <typename T>
std::vector<std::unique_ptr<T>> CloneAll(const std::vector<std::unique_ptr<T>>& nodes) {
    std::vector<std::unique_ptr<T>> copies;
    copies.reserve(nodes.size());
    for (const auto& node : nodes) {
        copies.emplace_back(CloneOrNull(node));
    }
    return copies;
}

} // namespace PelorinParser
