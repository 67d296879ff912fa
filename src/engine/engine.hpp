#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/config.hpp"
#include "engine/drawn_motion.hpp"
#include "engine/frame_clock.hpp"
#include "engine/input.hpp"
#include "engine/random.hpp"
#include "engine/resources.hpp"
#include "engine/scene.hpp"
#include "engine/sequence.hpp"
#include "engine/settings_store.hpp"
#include "engine/templates.hpp"
#include "engine/time.hpp"
#include "engine/vec.hpp"

namespace engine {

class SceneObject;

/// A facility that lives beside the scene and takes part in the frame (physics, audio, the event system).
/// Where each hook runs within a frame is written once, at `Engine::frame`.
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    /// One physics step of `seconds` game time (frame step 2).
    virtual void fixedStep(float /*seconds*/) {}
    /// Just before the every-frame calls (frame step 4): the UI turns the pointer into presses and drags
    /// here, so components see the outcome.
    virtual void beforeUpdate() {}
    /// Just after the every-frame calls (frame step 6).
    virtual void afterUpdate() {}
    /// After destroys and a scene load, before drawing (frame step 9).
    virtual void endFrame() {}
    /// In the placement (frame step 10), before drawing: where what this system moves once a game frame is
    /// drawn at the present moment, `sinceFrame` game seconds past the last game frame (the local poses of
    /// DrawnMotion). Only drawing reads what it sets.
    virtual void place(DrawnMotion& /*motion*/, float /*sinceFrame*/) {}
    /// Just before every object not kept alive is destroyed for a scene load.
    virtual void beforeSceneLoad() {}
    /// Whether beforeUpdate and endFrame still run while the game is paused (Time::paused): the UI and
    /// the pause itself do, everything that plays the game does not.
    virtual bool runsWhilePaused() const { return false; }
};

/// The content folder of the source tree this build came from (its `assets/`).
std::filesystem::path shippedAssetsDir();

/// The runtime: owns the scene, the clock, input, random numbers, timed sequences, the settings store,
/// resources and the systems, and runs frames. One engine at a time; main thread only.
class Engine {
  public:
    struct Options {
        /// Where the settings store lives; empty keeps the store in memory only.
        std::filesystem::path dataDir;
        /// The content folder (holds `resources/`).
        std::filesystem::path assetsDir = shippedAssetsDir();
        /// A folder of resources that take precedence over `assetsDir`'s (empty: none).
        std::filesystem::path resourceOverlay;
        uint64_t seed = 5489u;
        /// True for runs without a window or an audio device.
        bool headless = true;
        /// The game frames a second that every display frame is counted in (see `frame`).
        int gameFramesPerSecond = GameFrameClock::kFramesPerSecond;
        /// False where no frame is ever drawn nor a drawn pose read (a check that plays levels or replays
        /// and reads only the game's own state): the drawn motion is neither noted nor placed.
        bool placesDrawnMotion = true;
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
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    Scheduler& scheduler() { return scheduler_; }
    /// Where moving objects are drawn at the moment a frame is shown (the placement step of `frame`).
    DrawnMotion& motion() { return motion_; }
    const DrawnMotion& motion() const { return motion_; }
    SettingsStore& settings() { return *settings_; }
    /// Puts `store` in place of the settings store and hands back the one it replaces (a replay plays on a
    /// store of its own, in memory, so the player's progress is not touched). Between frames or in one.
    std::unique_ptr<SettingsStore> swapSettings(std::unique_ptr<SettingsStore> store) {
        std::swap(store, settings_);
        return store;
    }
    /// The length of one game frame in real seconds.
    float gameFrameSeconds() const { return gameFrames_.frameSeconds(); }
    /// Before the next frame runs, game frames are run undrawn while `more` says so (at most
    /// kMaxFastFrames a frame, the rest the frame after): a replay skipped to its end.
    void fastForward(std::function<bool()> more) { fastForward_ = std::move(more); }
    static constexpr int kMaxFastFrames = 20000;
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
    /// The system of type T, or nullptr. Found once by its type, then kept in a slot of its own.
    template <class T>
    T* system() const {
        const size_t slot = systemSlot<T>();
        if (slot < systemSlots_.size() && systemSlots_[slot]) return static_cast<T*>(systemSlots_[slot]);
        for (const auto& s : systems_) {
            if (auto* t = dynamic_cast<T*>(s.get())) {
                if (slot >= systemSlots_.size()) systemSlots_.resize(slot + 1);
                systemSlots_[slot] = t;
                return t;
            }
        }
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

    /// Runs one display frame of `displaySeconds` real time (the one place the frame order is written). The
    /// game's rules run in game frames of one length (1/Options::gameFramesPerSecond) whatever the display's
    /// rate: the display frame runs the whole game frames it completes (none at all on a fast display now and
    /// then, two after a stall), each in this order:
    ///  1. the clock advances by one game frame; objects created since the last frame get their
    ///     before-first-frame call;
    ///  2. physics steps, 0..n of `Time::kFixedStep` game time each: components' fixedUpdate, then each
    ///     system's fixedStep (contacts are dispatched there), then first calls of objects made meanwhile;
    ///  3. before-first-frame calls of objects created during the steps;
    ///  4. every system's beforeUpdate;
    ///  5. every component's update;
    ///  6. every system's afterUpdate (animation is evaluated here);
    ///  7. timed sequences whose waits ended, in the order they were started;
    ///  8. deferred destroys, then a scene load asked for during the frame;
    ///  9. every system's endFrame; DrawnMotion notes where the objects it carries stand (their game
    ///     frame's step);
    /// 10. in the display frame's last game frame only (or alone, when it completes none), the placement:
    ///     every moving object is placed for drawing where it stands at the present moment, its physics
    ///     state carried on by the part of a step the physics clock holds and the part of a game frame the
    ///     display stands past the last one (DrawnMotion); what moves once a game frame is placed at that
    ///     moment too: each system's place (an animator's tracks read at the present moment: the view's
    ///     turn, a panel's pop); a view's zoom and what the every-frame calls move (DrawnMotion::carry)
    ///     carried on by its last game frame's step (FrameCarry);
    ///     then drawing (the draw hook). A game frame followed by another in the same display frame draws
    ///     only when a sequence waits for the end of the frame (a screen capture reads the picture);
    /// 11. sequences waiting for the end of the frame, then their destroys; input forgets this frame's
    ///     presses.
    /// A display frame that completes no game frame starts the objects created since the last frame and
    /// places and draws; presses that arrive in it wait for the next game frame.
    ///
    /// While Time::paused: beforeUpdate and endFrame only of the systems that run while paused, destroys and
    /// a scene load, drawing, and input's end of frame; the game's clock, physics, components and sequences
    /// stand still, and so does the drawn motion.
    void frame(float displaySeconds);
    /// The physics steps that a display frame of `displaySeconds` real time would run if it began now (a
    /// player that taps by looking one frame ahead needs it). Main thread, between frames or inside one.
    int physicsStepsIn(float displaySeconds) const;
    /// Game seconds the physics clock holds toward its next step (0 to below `Time::kFixedStep`): where the
    /// frames fall against the steps. The same game played from another phase taps in other frames.
    double physicsPhase() const { return physicsClock_; }
    /// Sets that phase (clamped into [0, kFixedStep)), between frames: a check can play a level from each
    /// phase the frames can meet the steps in.
    void setPhysicsPhase(double seconds);
    /// Drops the part of a physics step that has built up: the next step comes a whole step of game time
    /// from now. A recorded run starts so, so that its frames and steps fall the same way on every replay.
    void alignPhysicsClock() { physicsClock_ = 0; }
    /// True while `frame` runs (false between frames, where a script or a test presses buttons).
    bool inFrame() const { return inFrame_; }
    /// Draws the frame (step 10 of `frame`); the front end or the headless renderer sets it.
    void setDrawHook(std::function<void()> draw) { draw_ = std::move(draw); }

    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

  private:
    void gameFrame(bool drawn);
    void placeAndDraw();
    void physicsSteps();
    void pausedFrame(bool drawn);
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
    DrawnMotion motion_;
    GameFrameClock gameFrames_;
    Resources resources_;
    ComponentRegistry components_;
    Config config_;
    std::unique_ptr<SettingsStore> settings_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    // system<T>() by type: each type asked for gets a number, the slot of that number holds its T*.
    static size_t nextSystemSlot();
    template <class T>
    static size_t systemSlot() {
        static const size_t slot = nextSystemSlot();
        return slot;
    }
    mutable std::vector<void*> systemSlots_;
    std::unique_ptr<Scene> scene_;
    std::map<std::string, SceneBuilder, std::less<>> sceneBuilders_;
    std::string activeScene_;
    std::string pendingScene_;
    std::function<void()> draw_;
    double physicsClock_ = 0;
    bool quitRequested_ = false;
    bool inFrame_ = false;
    std::function<bool()> fastForward_;
    bool drawSuppressed_ = false;
};

}  // namespace engine
