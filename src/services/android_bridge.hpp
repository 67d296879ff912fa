#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/engine.hpp"

namespace engine {

/// An object on the Android side. What it holds is the bridge's affair; the last copy lets go of it.
using AndroidObject = std::shared_ptr<void>;
/// An argument or a result of an Android call: nothing, a string or an object.
using AndroidValue = std::variant<std::monostate, std::string, AndroidObject>;

/// Calls into Android classes by name, through the engine's current activity. Only an Android build installs
/// one (with `Engine::addSystem`); on desktop there is none, and whatever needs Android is left out. Each
/// call answers nothing (std::nullopt or a null object) when it failed; the bridge logs why.
class AndroidBridge : public EngineSystem {
  public:
    /// Creates an object of the class `className` with no arguments.
    virtual AndroidObject create(std::string_view className) = 0;
    /// Reads the static field `field` of the class `className`.
    virtual std::optional<AndroidValue> staticField(std::string_view className, std::string_view field) = 0;
    /// Calls the static method `method` of the class `className` with `args`.
    virtual std::optional<AndroidValue> callStatic(std::string_view className, std::string_view method,
                                                   const std::vector<AndroidValue>& args) = 0;
    /// Calls the method `method` of `target` with `args`.
    virtual std::optional<AndroidValue> call(const AndroidObject& target, std::string_view method,
                                             const std::vector<AndroidValue>& args) = 0;
    /// The engine's current Android activity.
    virtual AndroidObject currentActivity() = 0;
};

/// The installed Android bridge, or nullptr when the game runs without Android.
inline AndroidBridge* androidBridge(Engine& engine) {
    return engine.system<AndroidBridge>();
}

}  // namespace engine
