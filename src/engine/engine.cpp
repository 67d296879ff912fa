#include "engine/engine.hpp"

#include <algorithm>

#include "engine/audio.hpp"
#include "engine/log.hpp"
#include "engine/physics.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/widgets.hpp"
#include "engine/visual_components.hpp"

namespace engine {

namespace {
Engine* currentEngine = nullptr;
// Catch-up limit: after a long frame the game slows down rather than spiralling.
constexpr int kMaxStepsPerFrame = 8;

// The engine knows its subsystems; each one says which component types it offers templates.
void registerRuntimeComponents(ComponentRegistry& registry) {
    registerAudioComponents(registry);
    registerPhysicsComponents(registry);
    registerUiComponents(registry);
    registerVisualComponents(registry);
}

/// Whether the physics clock holds another step; takes it off when it does.
bool takeStep(double& clock) {
    if (clock + 1e-7 < Time::kFixedStep) return false;
    clock -= Time::kFixedStep;
    return true;
}
}  // namespace

size_t Engine::nextSystemSlot() {
    static size_t count = 0;
    return count++;
}

std::filesystem::path shippedAssetsDir() {
    return ARROWDASH_ASSETS_DIR;
}

Engine::Engine(Options options)
    : options_(std::move(options)),
      random_(options_.seed),
      resources_(options_.assetsDir / "resources", options_.resourceOverlay),
      config_(options_.assetsDir / "settings.json") {
    currentEngine = this;
    gameFrames_ = GameFrameClock(options_.gameFramesPerSecond);
    settings_ = options_.dataDir.empty() ? std::make_unique<SettingsStore>()
                                         : std::make_unique<SettingsStore>(options_.dataDir);
    scene_ = std::make_unique<Scene>(*this);
    registerRuntimeComponents(components_);
}

Engine::~Engine() {
    // Objects go before the systems they live in; timed sequences die with their owners.
    scene_.reset();
    systemSlots_.clear();
    systems_.clear();
    settings_.reset();
    if (currentEngine == this) currentEngine = nullptr;
}

Engine* Engine::current() {
    return currentEngine;
}

void Engine::registerScene(std::string name, SceneBuilder build) {
    sceneBuilders_[std::move(name)] = std::move(build);
}

void Engine::loadScene(std::string_view name) {
    if (!sceneBuilders_.contains(name)) {
        log().error("unknown scene '" + std::string(name) + "'");
        return;
    }
    pendingScene_ = std::string(name);
}

bool Engine::loadSceneNow(std::string_view name) {
    auto it = sceneBuilders_.find(name);
    if (it == sceneBuilders_.end()) {
        log().error("unknown scene '" + std::string(name) + "'");
        return false;
    }
    forEachSystem([](EngineSystem& s) { s.beforeSceneLoad(); });
    scene_->clearForLoad();
    // A scene never inherits a pause (a help panel or a dialog that held time at 0 when it was left).
    time_.setTimeScale(1);
    activeScene_ = it->first;
    scene_->beginBuild();
    it->second(*this);
    scene_->endBuild();
    return true;
}

SceneObject* Engine::instantiate(const Template* source, Vec3 position, Quat rotation, SceneObject* parent) {
    if (!source) return nullptr;
    scene_->beginBuild();
    SceneObject* root = buildFromTemplate(*this, *source, parent);
    if (root) {
        root->setName(root->name() + "(Clone)");
        root->transform().setPosition(position);
        root->transform().setRotation(rotation);
    }
    scene_->endBuild();
    return root;
}

int Engine::physicsStepsIn(float displaySeconds) const {
    const int frames = gameFrames_.framesIn(displaySeconds);
    double clock = physicsClock_;
    int steps = 0;
    for (int f = 0; f < frames; ++f) {
        clock += time_.frameSeconds(gameFrames_.frameSeconds());
        for (int inFrame = 0; inFrame < kMaxStepsPerFrame && takeStep(clock); ++inFrame) ++steps;
    }
    return steps;
}

void Engine::setPhysicsPhase(double seconds) {
    physicsClock_ = std::clamp(seconds, 0.0, static_cast<double>(Time::kFixedStep) - 1e-6);
}

void Engine::physicsSteps() {
    physicsClock_ += time_.deltaTime();
    int steps = 0;
    while (takeStep(physicsClock_)) {
        if (++steps > kMaxStepsPerFrame) {
            physicsClock_ = 0;
            break;
        }
        if (options_.placesDrawnMotion) motion_.beginStep();
        time_.setInFixedStep(true);
        time_.countStep();
        scene_->runFixedUpdates();
        forEachSystem([](EngineSystem& s) { s.fixedStep(Time::kFixedStep); });
        time_.setInFixedStep(false);
        if (options_.placesDrawnMotion) motion_.endStep();
        // Objects made by contact calls get their first call before the next step.
        scene_->runStarts();
    }
}

void Engine::pausedFrame(bool drawn) {
    forEachSystem([](EngineSystem& s) {
        if (s.runsWhilePaused()) s.beforeUpdate();
    });
    scene_->flushDestroys();
    if (!pendingScene_.empty()) {
        const std::string next = std::exchange(pendingScene_, {});
        loadSceneNow(next);
    }
    forEachSystem([](EngineSystem& s) {
        if (s.runsWhilePaused()) s.endFrame();
    });
    if (drawn) placeAndDraw();
    input_.endFrame();
}

void Engine::frame(float displaySeconds) {
    inFrame_ = true;
    if (fastForward_) {
        const std::function<bool()> more = std::exchange(fastForward_, {});
        drawSuppressed_ = true;
        int run = 0;
        for (; run < kMaxFastFrames && more(); ++run) gameFrame(false);
        drawSuppressed_ = false;
        if (run == kMaxFastFrames) fastForward_ = more;
    }
    const int frames = gameFrames_.framesFor(displaySeconds);
    for (int i = 0; i < frames; ++i) gameFrame(i + 1 == frames);
    if (frames == 0) {
        // Objects created between frames (a scene build) start before anything between frames can touch
        // them, as they would in a game frame.
        if (!time_.paused()) scene_->runStarts();
        placeAndDraw();
    }
    inFrame_ = false;
}

void Engine::placeAndDraw() {
    // The drawn motion stands still with the paused game.
    if (!time_.paused() && options_.placesDrawnMotion) {
        const float leftover = static_cast<float>(gameFrames_.leftover());
        const double sinceFrame = time_.frameSeconds(leftover);
        motion_.place(time_.time() + sinceFrame, static_cast<float>(physicsClock_ + sinceFrame));
        // What moves once a game frame (animation, zooms) is placed by the same moment.
        motion_.placeFrameMotion(time_.frameCount(), leftover / gameFrames_.frameSeconds());
        forEachSystem([&](EngineSystem& s) { s.place(motion_, static_cast<float>(sinceFrame)); });
    }
    if (draw_ && !drawSuppressed_) draw_();
}

void Engine::gameFrame(bool drawn) {
    time_.beginFrame(gameFrames_.frameSeconds());
    // A capture at the end of this frame reads its picture, even when another game frame follows.
    drawn = drawn || scheduler_.waitsForEndOfFrame(time_.frameCount());
    if (time_.paused()) {
        pausedFrame(drawn);
        return;
    }
    scheduler_.setClock(time_.frameCount(), time_.time());
    // Objects created between frames (a scene build, a script) start before they can be touched.
    scene_->runStarts();
    physicsSteps();
    scene_->runStarts();
    // By index: a system may be created lazily from inside this call (a press reaching the event system).
    forEachSystem([](EngineSystem& s) { s.beforeUpdate(); });
    scene_->runUpdates();
    forEachSystem([](EngineSystem& s) { s.afterUpdate(); });
    scheduler_.runFrame(time_.frameCount(), time_.time());
    scene_->flushDestroys();
    if (!pendingScene_.empty()) {
        const std::string next = std::exchange(pendingScene_, {});
        loadSceneNow(next);
    }
    forEachSystem([](EngineSystem& s) { s.endFrame(); });
    // Where what the every-frame calls move stands, for drawing it carried on from this game frame.
    if (options_.placesDrawnMotion) motion_.endGameFrame(time_.frameCount());
    if (drawn) placeAndDraw();
    scheduler_.runEndOfFrame(time_.frameCount());
    scene_->flushDestroys();
    input_.endFrame();
}

}  // namespace engine
