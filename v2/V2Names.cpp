/*
 * Maps strings-theory names in both directions from one table, so the two directions cannot drift
 * apart. Each direction's map is built on its first use and kept for the rest of the run.
 */
#include "V2Names.h"

#include <unordered_map>

namespace PelorinParser {

namespace {

struct Rename {
    const char* V1;
    const char* V2;
};

// The strings symbols that SMT-LIB 2.6, and with it SyGuS version 2, gave new names.
const Rename kRenames[] = {
    {"str.to.int", "str.to_int"}, {"int.to.str", "str.from_int"}, {"str.in.re", "str.in_re"},
    {"str.to.re", "str.to_re"},   {"re.nostr", "re.none"},
};

using NameMap = std::unordered_map<std::string, std::string>;

// Entries in a column must be distinct, because emplace keeps the first of two equal keys.
NameMap BuildMap(bool toV2) {
    NameMap map;
    for (const Rename& rename : kRenames) {
        map.emplace(toV2 ? rename.V1 : rename.V2, toV2 ? rename.V2 : rename.V1);
    }
    return map;
}

// On a miss the result refers to the caller's own string, so it must not outlive name.
const std::string& Lookup(const NameMap& map, const std::string& name) {
    auto it = map.find(name);
    return it == map.end() ? name : it->second;
}

} // namespace

const std::string& V2Name(const std::string& v1Name) {
    static const NameMap map = BuildMap(true);
    return Lookup(map, v1Name);
}

const std::string& V1Name(const std::string& v2Name) {
    static const NameMap map = BuildMap(false);
    return Lookup(map, v2Name);
}

} // namespace PelorinParser
