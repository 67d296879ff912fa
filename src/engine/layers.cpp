/*
 * Maps layer names to bit numbers through one table of 32 strings, where an empty string marks a
 * free slot. Lookups by find leave the table alone, while id, and mask through it, claim a slot
 * for an unknown name.
 */
#include "engine/layers.hpp"

#include <array>

#include "engine/log.hpp"

namespace engine {

namespace {

std::array<std::string, Layers::kCount>& names() {
    static std::array<std::string, Layers::kCount> table = [] {
        std::array<std::string, Layers::kCount> t;
        t[0] = "Default";
        t[1] = "TransparentFX";
        t[2] = "Ignore Raycast";
        t[4] = "Water";
        t[5] = "UI";
        return t;
    }();
    return table;
}

}  // namespace

bool Layers::isBuiltIn(std::string_view name) {
    const int layer = find(name);
    // Slots below 8 are filled only by the initial table, because id hands out numbers from 8 up.
    return layer >= 0 && layer < 8;
}

int Layers::find(std::string_view name) {
    const auto& table = names();
    for (int i = 0; i < kCount; ++i)
        if (!table[i].empty() && table[i] == name) return i;
    return -1;
}

int Layers::id(std::string_view name) {
    if (int existing = find(name); existing >= 0) return existing;
    auto& table = names();
    for (int i = 8; i < kCount; ++i) {
        if (table[i].empty()) {
            table[i] = std::string(name);
            return i;
        }
    }
    log().error("no free layer for '" + std::string(name) + "'");
    return -1;
}

const std::string& Layers::name(int layer) {
    static const std::string none;
    if (layer < 0 || layer >= kCount) return none;
    return names()[layer];
}

// Creates layers for new names, and a name that gets no slot adds no bit. "Default" and "UI" give
// 1 | 32 = 33.
uint32_t Layers::mask(std::initializer_list<std::string_view> layerNames) {
    uint32_t bits = 0;
    for (std::string_view n : layerNames)
        if (int layer = id(n); layer >= 0) bits |= 1u << layer;
    return bits;
}

uint32_t Layers::defaultCastMask() {
    // Bit 2 is "Ignore Raycast" in the table above.
    return ~(1u << 2);
}

}  // namespace engine
