#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// Named layers 0 to 31. The built-in names are fixed; a new name takes the next free number.
/// Process-wide, main thread only.
class Layers {
  public:
    static constexpr int kCount = 32;

    /// The number of a layer, creating it when the name is new; -1 (and an error line) when all are taken.
    static int id(std::string_view name);
    /// True for the layers every scene has ("Default", "TransparentFX", "Ignore Raycast", "Water", "UI").
    static bool isBuiltIn(std::string_view name);
    /// The number of an existing layer, or -1.
    static int find(std::string_view name);
    /// The name of layer `layer`, or "" when unnamed.
    static const std::string& name(int layer);
    /// A bit mask of the named layers.
    static uint32_t mask(std::initializer_list<std::string_view> names);
    /// Every layer except "Ignore Raycast": what a line cast sees when no mask is given.
    static uint32_t defaultCastMask();
};

}  // namespace engine
