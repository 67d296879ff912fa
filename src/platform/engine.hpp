#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/config.hpp"
#include "platform/input.hpp"
#include "platform/math.hpp"
#include "platform/random.hpp"
#include "platform/resources.hpp"
#include "platform/scene.hpp"
#include "platform/sequence.hpp"
#include "platform/settings_store.hpp"
#include "platform/templates.hpp"
#include "platform/time.hpp"

namespace ad {

class SceneObject;

/// A facility that lives beside the scene and takes part in the frame (physics, audio, the event system).
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    /// One physics step of `seconds` game time, after the components' fixedUpdate calls.
    virtual void fixedStep(float /*seconds*/) {}
    /// Once per frame, after the physics steps and before-first-frame calls, just before the every-frame
    /// calls (the UI turns the pointer into presses and drags here, so components see the outcome).
    virtual void beforeUpdate() {}
    /// After the every-frame calls, before timed sequences resume.
    virtual void afterUpdate() {}
    /// Once per frame, after destroys and before drawing.
    virtual void endFrame() {}
    /// Just before every object not kept alive is destroyed for a scene load.
    virtual void beforeSceneLoad() {}
    /// Whether beforeUpdate and endFrame still run while the game is paused (Time::paused): the UI and
    /// the pause itself do, everything that plays the game does not.
    virtual bool runsWhilePaused() const { return false; }
};

/// The runtime: owns the scene, the clock, input, random numbers, timed sequences, the settings store,
/// resources and the systems, and runs frames. One engine at a time; main thread only.
class Engine {
  public:
    struct Options {
        /// Where the settings store lives; empty keeps the store in memory only.
        std::filesystem::path dataDir;
        /// The content folder (holds `resources/`).
        std::filesystem::path assetsDir = ARROWDASH_ASSETS_DIR;
        /// A folder of resources that take precedence over `assetsDir`'s (empty: none).
        std::filesystem::path resourceOverlay;
        uint64_t seed = 5489u;
        /// True for runs without a window or an audio device.
        bool headless = true;
    };
    using SceneBuilder = std::function<void(Engine&)>;

    explicit Engine(Options options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine that is running now, or nullptr.
    static Engine* current();

    Scene& scene() { return *scene_; }
    Time& time() { return time_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    Scheduler& scheduler() { return scheduler_; }
    SettingsStore& settings() { return *settings_; }
    Resources& resources() { return resources_; }
    ComponentRegistry& components() { return components_; }
    /// The fixed settings of `<assets>/settings.json`.
    const Config& config() const { return config_; }
    const Options& options() const { return options_; }

    /// Adds a system; the engine owns it.
    template <class T>
    T& addSystem(std::unique_ptr<T> system) {
        T& ref = *system;
        systems_.push_back(std::move(system));
        return ref;
    }
    /// The system of type T, or nullptr.
    template <class T>
    T* system() const {
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    /// Registers how the scene `name` is built.
    void registerScene(std::string name, SceneBuilder build);
    /// Loads the scene `name` at the end of this frame. Unknown names are logged and ignored.
    void loadScene(std::string_view name);
    /// Loads the scene `name` now (between frames). Returns false for an unknown name.
    bool loadSceneNow(std::string_view name);
    const std::string& activeSceneName() const { return activeScene_; }

    /// Copies a template into the scene at a world position and rotation, under `parent` if given.
    /// The copy's root is named like the template plus "(Clone)". Returns nullptr for a null template.
    SceneObject* instantiate(const Template* source, Vec3 position, Quat rotation = {},
                             SceneObject* parent = nullptr);

    /// Runs one whole frame of `unscaledSeconds` real time. While Time::paused, only the systems that run
    /// while paused, destroys, scene loads and drawing happen.
    void frame(float unscaledSeconds);
    /// The physics steps that a frame of `unscaledSeconds` real time would run if it began now (a player
    /// that taps by looking one frame ahead needs it). Main thread, between frames or inside one.
    int physicsStepsIn(float unscaledSeconds) const;
    /// Called in each frame after destroys, to draw; the front end or the headless renderer sets it.
    void setDrawHook(std::function<void()> draw) { draw_ = std::move(draw); }

    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

  private:
    void physicsSteps();
    void pausedFrame();
    /// Calls `call` on every system; by index, since a call may create another system.
    template <class F>
    void forEachSystem(F call) {
        for (size_t i = 0; i < systems_.size(); ++i) call(*systems_[i]);
    }

    Options options_;
    Time time_;
    Input input_;
    Random random_;
    Scheduler scheduler_;
    Resources resources_;
    ComponentRegistry components_;
    Config config_;
    std::unique_ptr<SettingsStore> settings_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::unique_ptr<Scene> scene_;
    std::map<std::string, SceneBuilder, std::less<>> sceneBuilders_;
    std::string activeScene_;
    std::string pendingScene_;
    std::function<void()> draw_;
    double physicsClock_ = 0;
    bool quitRequested_ = false;
};

}  // namespace ad
