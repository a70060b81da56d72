#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace PelorinParser {

/// The bindings of one scope, key to value: the first few in cells of the scope itself, the rest
/// in a hash map. Most scopes are a let's, with one or two variables: those then cost neither a
/// node nor a bucket array, and a lookup compares a key or two. A value never moves while bound
/// (chains of bindings point at it), in a cell or in the map. The few operations of the
/// unordered_map the scope used, with its meaning: iteration visits every binding once, in no
/// particular order.
template <typename Value, typename Hash>
class ScopeBindings {
public:
    using value_type = std::pair<const std::string, Value>;
    static constexpr size_t kCells = 2;

private:
    using Map = std::unordered_map<std::string, Value, Hash>;

    template <typename Owner, typename Item, typename MapIt>
    class Iter {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ScopeBindings::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = Item*;
        using reference = Item&;

        /// The first binding.
        explicit Iter(Owner* owner) : Of(owner), Cell(0), In() { SkipEmpty(); }
        /// A binding in a cell (in ignored), or in the map at in (cell kCells).
        Iter(Owner* owner, size_t cell, MapIt in) : Of(owner), Cell(cell), In(in) {}
        /// A const iterator from a mutable one.
        template <typename O, typename I, typename M>
        Iter(const Iter<O, I, M>& other) : Of(other.Of), Cell(other.Cell), In(other.In) {}

        reference operator*() const { return Cell < kCells ? *Of->Cells[Cell] : *In; }
        pointer operator->() const { return &**this; }
        Iter& operator++() {
            if (Cell < kCells) {
                ++Cell;
                SkipEmpty();
            } else {
                ++In;
            }
            return *this;
        }
        bool operator==(const Iter& other) const {
            return Cell == other.Cell && (Cell < kCells || In == other.In);
        }
        bool operator!=(const Iter& other) const { return !(*this == other); }

    private:
        friend class ScopeBindings;
        template <typename O, typename I, typename M>
        friend class Iter;

        /// From a cell on to the next bound one, or to the map's first binding past the last cell.
        void SkipEmpty() {
            while (Cell < kCells && !Of->Cells[Cell].has_value()) {
                ++Cell;
            }
            if (Cell == kCells) {
                In = Of->Rest.begin();
            }
        }

        Owner* Of;
        size_t Cell;
        MapIt In;
    };

public:
    using iterator = Iter<ScopeBindings, value_type, typename Map::iterator>;
    using const_iterator = Iter<const ScopeBindings, const value_type, typename Map::const_iterator>;

    ScopeBindings() = default;
    ScopeBindings(const ScopeBindings&) = delete;
    ScopeBindings& operator=(const ScopeBindings&) = delete;

    iterator begin() { return iterator(this); }
    iterator end() { return iterator(this, kCells, Rest.end()); }
    const_iterator begin() const { return const_iterator(this); }
    const_iterator end() const { return const_iterator(this, kCells, Rest.end()); }

    size_t size() const { return CellsUsed + Rest.size(); }

    iterator find(const std::string& key) {
        for (size_t cell = 0; cell < kCells; ++cell) {
            if (Cells[cell].has_value() && Cells[cell]->first == key) {
                return iterator(this, cell, typename Map::iterator());
            }
        }
        return Rest.empty() ? end() : iterator(this, kCells, Rest.find(key));
    }
    const_iterator find(const std::string& key) const { return const_cast<ScopeBindings*>(this)->find(key); }

    /// The binding of the key, made with a default value when there is none; true when made.
    std::pair<iterator, bool> try_emplace(const std::string& key) {
        iterator found = find(key);
        if (found != end()) {
            return {found, false};
        }
        if (CellsUsed < kCells) {
            for (size_t cell = 0; cell < kCells; ++cell) {
                if (!Cells[cell].has_value()) {
                    Cells[cell].emplace(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple());
                    ++CellsUsed;
                    return {iterator(this, cell, typename Map::iterator()), true};
                }
            }
        }
        return {iterator(this, kCells, Rest.try_emplace(key).first), true};
    }

    Value& operator[](const std::string& key) { return try_emplace(key).first->second; }

    /// Removes the binding; the next one follows.
    iterator erase(iterator at) {
        if (at.Cell < kCells) {
            Cells[at.Cell].reset();
            --CellsUsed;
            ++at;
            return at;
        }
        return iterator(this, kCells, Rest.erase(at.In));
    }

private:
    std::optional<value_type> Cells[kCells];
    size_t CellsUsed = 0;
    Map Rest;
};

} // namespace PelorinParser
