#include "autoplay/sound_state.hpp"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <memory>
#include <sstream>
#include <utility>

#include "autoplay/entry_view.hpp"
#include "engine/audio.hpp"
#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/json_text.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/text_layout.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/flow/character_manager.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/replay_watch.hpp"
#include "game/parts/assist.hpp"
#include "game/parts/erase_dialog.hpp"
#include "game/parts/follow_camera.hpp"
#include "game/parts/score_manager.hpp"
#include "game/parts/sound.hpp"
#include "game/rules/progress.hpp"

namespace engine {

namespace {

// Frames a button may stay covered, or a label not fit, while the screen changes (a quarter second).
constexpr uint64_t kSettleFrames = 15;

std::string pointText(Vec2 p) {
    std::ostringstream out;
    out << "(" << p.x << ", " << p.y << ")";
    return out.str();
}

bool coversScreen(const Rect& r) {
    return r.x <= 0 && r.y <= 0 && r.x + r.w >= Canvas::kReferenceWidth &&
           r.y + r.h >= Canvas::kReferenceHeight;
}

bool containsRect(const Rect& outer, const Rect& inner) {
    constexpr float e = 0.5f;
    return outer.x <= inner.x + e && outer.y <= inner.y + e && outer.x + outer.w >= inner.x + inner.w - e &&
           outer.y + outer.h >= inner.y + inner.h - e;
}

/// A label's text as the player reads it: rich-text tags taken out, lines joined by newlines.
std::string shownText(const Text& label) {
    std::string out;
    const std::vector<TextLine>& lines = label.lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        for (const TextRun& run : lines[i].runs) out += run.text;
    }
    return out;
}

/// The level numbers a text counts: the N of "N/144" and of "level N" or "Level: N" (any case).
std::vector<int> levelNumbersIn(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto digitsAt = [&](size_t from, size_t to) {
        int value = -1;
        std::from_chars(lower.data() + from, lower.data() + to, value);
        return value;
    };
    std::vector<int> found;
    const std::string total = "/" + std::to_string(progress::kLevelCount);
    for (size_t at = lower.find(total); at != std::string::npos; at = lower.find(total, at + 1)) {
        size_t start = at;
        while (start > 0 && std::isdigit(static_cast<unsigned char>(lower[start - 1]))) --start;
        if (start < at) found.push_back(digitsAt(start, at));
    }
    for (size_t at = lower.find("level"); at != std::string::npos; at = lower.find("level", at + 1)) {
        size_t start = at + 5;
        while (start < lower.size() && (lower[start] == ' ' || lower[start] == ':' || lower[start] == '\n'))
            ++start;
        size_t end = start;
        while (end < lower.size() && std::isdigit(static_cast<unsigned char>(lower[end]))) ++end;
        if (end > start) found.push_back(digitsAt(start, end));
    }
    return found;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

/// The saved entries that only ever grow: the highest level, the help flag, the unlocks and the level
/// records.
bool isProgressKey(std::string_view key) {
    return key == progress::kValueMaxLevel || key == progress::kHelpPanel || key == progress::kFBCharacter ||
           startsWith(key, "Unlocked") || startsWith(key, "ItemsLevel") || startsWith(key, "ItemsCountLevel");
}

/// Why `now` is behind `before` for one progress entry (`now` is null when the entry is gone), or nothing.
std::optional<std::string> wentBack(std::string_view key, const nlohmann::json& before,
                                    const nlohmann::json* now) {
    const nlohmann::json& old = before["value"];
    if (!now) return std::string(key) + " was " + jsonLine(old) + " and is gone";
    const nlohmann::json& value = (*now)["value"];
    if (startsWith(key, "ItemsLevel")) {
        if (old == "True" && value != "True")
            return std::string(key) + " went from \"True\" to " + jsonLine(value);
        return std::nullopt;
    }
    if (!old.is_number() || !value.is_number()) {
        if (old != value)
            return std::string(key) + " changed from " + jsonLine(old) + " to " + jsonLine(value);
        return std::nullopt;
    }
    const bool flag =
        key == progress::kHelpPanel || key == progress::kFBCharacter || startsWith(key, "Unlocked");
    const bool back = flag ? (old == 1 && value != 1) : value < old;
    if (back) return std::string(key) + " went from " + jsonLine(old) + " to " + jsonLine(value);
    return std::nullopt;
}

/// At most one running character, and none while the level map is shown.
std::optional<Fault> runners(Engine& engine) {
    std::vector<PlayerController*> running;
    for (Component* component : engine.scene().components()) {
        auto* player = dynamic_cast<PlayerController*>(component);
        if (player && player->isActiveAndEnabled() && !player->object().destroyRequested())
            running.push_back(player);
    }
    if (running.size() > 1) {
        std::string paths;
        for (PlayerController* p : running) paths += (paths.empty() ? "" : ", ") + p->object().path();
        return Fault{"two-runners", std::to_string(running.size()) + " characters run at once: " + paths};
    }
    LevelManager* levels = LevelManager::_instance.get();
    if (!running.empty() && levels && levels->Canvas2 && levels->Canvas2->visible())
        return Fault{"runner-behind-map", running[0]->object().path() + " runs while the level map is shown"};
    return std::nullopt;
}

/// The character the camera follows is drawn in the view wherever the game has it well inside. Both are
/// drawn between their physics states, less than a step from where they stand; a drawing gone astray (an
/// offset left from another object, a teleport drawn from the old place) shows as a runner off the screen.
/// (While the camera glides back to a new character, the game itself has it outside the view for a moment;
/// while the camera moves fast, a glide to the map or back, it is drawn up to a long step behind.)
std::optional<Fault> runnerDrawnInView(Engine& engine) {
    const FollowCamera* follow = FollowCamera::_instance.get();
    const PlayerController* player = PlayerController::_instance.get();
    const Camera* camera = mainCamera(engine);
    if (!follow || !player || !camera || !follow->isFollow || follow->target.get() != &player->object() ||
        &follow->object() != &camera->object() || player->object().destroyRequested())
        return std::nullopt;
    const auto inside = [](Vec2 v, float margin) {
        return v.x >= margin && v.x <= 1 - margin && v.y >= margin && v.y <= 1 - margin;
    };
    if (!inside(camera->worldToViewport(player->transform().position()), 0.1f)) return std::nullopt;
    const DrawnMotion& motion = engine.motion();
    if (motion.drawnOffset(camera->object()).length() > 0.05f * 2 * camera->size()) return std::nullopt;
    const Vec2 drawn = camera->worldToViewport(motion.drawnPosition(player->object()) -
                                               motion.drawnOffset(camera->object()));
    if (inside(drawn, 0)) return std::nullopt;
    std::ostringstream where;
    where << player->object().path() << " is drawn at (" << drawn.x << ", " << drawn.y
          << ") of the view, which the game has it well inside";
    return Fault{"runner-drawn-off-screen", where.str()};
}

/// Whether `panel` is on the screen.
bool shown(const SceneObject* panel) {
    Canvas* canvas = panel ? Canvas::of(*panel) : nullptr;
    return panel && panel->activeInHierarchy() && canvas && canvas->visible();
}

/// Game time runs, unless the help panel or the erase question, which stop it on purpose, is shown; and at
/// the speed the Assist switch sets.
std::optional<Fault> gameTimeRuns(Engine& engine) {
    if (const float scale = engine.time().timeScale(); scale > 0) {
        // And, in the scene that holds the switch, at the speed the Assist switch says.
        const float wanted = progress::playTimeScale(engine.settings());
        if (scale == wanted || !Assist::_instance.get()) return std::nullopt;
        return Fault{"time-scale", "game time runs at " + std::to_string(scale) +
                                       " of real time, the assist " + (wanted < 1 ? "on" : "off") + " says " +
                                       std::to_string(wanted)};
    }
    const LevelManager* levels = LevelManager::_instance.get();
    if (levels && shown(levels->HelpPanel.get())) return std::nullopt;
    const EraseDialog* erase = EraseDialog::_instance.get();
    if (erase && erase->isOpen() && shown(erase->panel.get())) return std::nullopt;
    return Fault{"time-stopped", "game time stands still in the scene '" + engine.activeSceneName() +
                                     "' and no panel that stops it is shown"};
}

/// At least one character is chosen, and "Check" and the roster's count both match the saved choices.
std::optional<Fault> characterChoice(Engine& engine) {
    CharacterManager* roster = CharacterManager::_instance.get();
    // The roster reads the choice before its first frame; until then there is nothing to compare.
    if (!roster || roster->click.size() != static_cast<size_t>(CharacterManager::kCharacters))
        return std::nullopt;
    const SettingsStore& store = engine.settings();
    int chosen = 0;
    std::string list;
    for (int k = 0; k < CharacterManager::kCharacters; ++k) {
        if (store.getInt(progress::choosed(k)) != 1) continue;
        ++chosen;
        list += (list.empty() ? "" : ", ") + std::to_string(k);
    }
    if (chosen == 0) return Fault{"no-character-chosen", "no \"Choosed\" entry is 1"};
    const int check = store.getInt(progress::kCheck);
    if (check != chosen || roster->count != chosen)
        return Fault{"choice-count", "\"Check\" is " + std::to_string(check) + " and the roster counts " +
                                         std::to_string(roster->count) + ", but the chosen characters are " +
                                         list};
    return std::nullopt;
}

/// "DiamondTotal" and "Snail" never drop below 0 (as stored: reads clamp them).
/// A level with a booked finish has the level after it open: the finish opens it in the same commit.
std::optional<Fault> finishedOpensNext(Engine& engine) {
    const SettingsStore& store = engine.settings();
    const int best = store.getInt(progress::kValueMaxLevel);
    for (int n = progress::kLevelCount; n >= 1; --n) {
        if (!store.hasKey(progress::itemsLevel(n))) continue;
        const int next = progress::campaignLevel(n + 1);
        if (best < next)
            return Fault{"finished-but-next-locked", progress::itemsLevel(n) + " is booked but " +
                                                         std::string(progress::kValueMaxLevel) + " is " +
                                                         std::to_string(best)};
        return std::nullopt;  // the highest finished level decides
    }
    return std::nullopt;
}

/// While the sound is off nothing sounds and nothing waits to sound once it is back on.
std::optional<Fault> silentWhileOff(Engine& engine) {
    SoundManager* sound = nullptr;
    for (Component* component : engine.scene().components())
        if ((sound = dynamic_cast<SoundManager*>(component)) && !sound->object().destroyRequested()) break;
    // The saved switch as well: a manager not started yet (a scene just loaded) reads as off.
    if (!sound || sound->soundEnabled() || engine.settings().getFloat(progress::kVolum, 1) != 0.0f)
        return std::nullopt;
    for (Component* component : engine.scene().components()) {
        auto* source = dynamic_cast<AudioSource*>(component);
        if (source && !source->object().destroyRequested() && source->isPlaying())
            return Fault{"sound-held-while-off", source->object().path() + " plays or holds '" +
                                                     (source->clip ? source->clip->name : std::string("?")) +
                                                     "' while the sound is off"};
    }
    return std::nullopt;
}

std::optional<Fault> countsNotNegative(Engine& engine) {
    const nlohmann::json stored = engine.settings().toJson();
    for (std::string_view key : {progress::kDiamondTotal, progress::kSnail}) {
        const auto entry = stored.find(key);
        if (entry == stored.end() || !(*entry)["value"].is_number()) continue;
        if ((*entry)["value"] < 0)
            return Fault{"negative-count", std::string(key) + " is " + jsonLine((*entry)["value"])};
    }
    return std::nullopt;
}

/// No shown label counts a level past the last one (the level label, "Play level: N", the best level).
std::optional<Fault> levelLabels(Engine& engine) {
    auto past = [](int n) { return n > progress::kLevelCount; };
    for (const UiElement& element : ui(engine).elements()) {
        if (!element.text) continue;
        const std::string text = shownText(*element.text);
        for (int n : levelNumbersIn(text))
            if (past(n)) return Fault{"level-past-last", element.object->path() + " reads \"" + text + "\""};
    }
    if (GameManager* game = GameManager::_instance.get()) {
        for (const Ref<Text>& label : game->text) {
            if (!label || !label->object().activeInHierarchy()) continue;
            int n = 0;
            const std::string& text = label->text();
            std::from_chars(text.data(), text.data() + text.size(), n);
            if (past(n)) return Fault{"level-past-last", label->object().path() + " reads \"" + text + "\""};
        }
    }
    return std::nullopt;
}

/// Whether `pressed` is the erase question's Erase, pressed while the question is open.
bool answersErase(const SceneObject& pressed) {
    const EraseDialog* dialog = EraseDialog::_instance.get();
    if (!dialog || !dialog->isOpen()) return false;
    const SceneObject* panel = dialog->panel.get();
    bool onPanel = false;
    for (const SceneObject* o = &pressed; o && !onPanel; o = o->parent()) onPanel = o == panel;
    if (!onPanel) return false;
    for (Text* label : pressed.getComponentsInChildren<Text>(true))
        if (shownText(*label) == "Erase") return true;
    return false;
}

/// Notes each press of the erase question's Erase in the engine it is added to: the confirmed erase,
/// whichever way the player got there (a tap on it, a drag that starts on it, the pad or the keys moving
/// the focus onto it and pressing it).
class EraseAnswers : public EngineSystem {
  public:
    explicit EraseAnswers(Engine& engine) {
        eventSystem(engine).addPressObserver([erased = erased_](SceneObject& pressed) {
            if (answersErase(pressed)) *erased = true;
        });
    }
    /// Whether Erase was answered since the last call.
    bool take() { return std::exchange(*erased_, false); }

  private:
    // Shared with the observer, which the event system may keep past this system.
    std::shared_ptr<bool> erased_ = std::make_shared<bool>(false);
};

EraseAnswers& eraseAnswers(Engine& engine) {
    if (EraseAnswers* existing = engine.system<EraseAnswers>()) return *existing;
    return engine.addSystem(std::make_unique<EraseAnswers>(engine));
}

}  // namespace

std::vector<ShownButton> shownButtons(Engine& engine) {
    const std::vector<UiElement> all = ui(engine).elements();
    const Rect screen = UiFrame::canvas().rect();
    std::vector<ShownButton> out;
    for (const UiElement& element : all) {
        Button* button = element.object->getComponent<Button>();
        if (!button || !button->enabled() || !button->interactable) continue;
        if (element.rect.w <= 0 || element.rect.h <= 0) continue;
        const Vec2 centre{element.rect.x + element.rect.w / 2, element.rect.y + element.rect.h / 2};
        if (!screen.contains(centre) || !element.clip.contains(centre)) continue;
        // The widgets drawn over this button at its centre, topmost first.
        const UiElement* top = nullptr;
        bool onPurpose = false;
        for (auto it = all.rbegin(); it != all.rend() && &*it != &element; ++it) {
            if (!it->widget || !it->rect.contains(centre) || !it->clip.contains(centre)) continue;
            if (!top) top = &*it;
            const bool plainPanel = !UiSystem::buttonOf(it->object);
            onPurpose = onPurpose || coversScreen(it->rect) ||
                        (plainPanel && it->canvas == element.canvas && containsRect(it->rect, element.rect));
        }
        if (!top || UiSystem::buttonOf(top->object) == button) {
            out.push_back({button, element.rect, centre, nullptr, false});
            continue;
        }
        out.push_back({button, element.rect, centre, top->object, onPurpose});
    }
    return out;
}

int levelDiamondCount(Engine& engine, int number) {
    const Template* level = engine.resources().loadTemplate("Prefabs/Level" + std::to_string(number));
    if (!level || !level->root().contains("children")) return -1;
    for (const nlohmann::json& child : level->root().at("children"))
        if (child.value("name", "") == "Diamond")
            return static_cast<int>(child.value("children", nlohmann::json::array()).size());
    return 0;
}

void SoundStateCheck::begin(Engine& engine) {
    best_ = nlohmann::json::object();
    const nlohmann::json now = engine.settings().toJson();
    for (const auto& [key, entry] : now.items())
        if (isProgressKey(key)) best_[key] = entry;
    logSeen_ = log().lines().size();
}

void SoundStateCheck::beforeCommand(Engine& engine, std::string_view line) {
    // An erase answered before this command was seen by the check after the last one.
    eraseAnswers(engine).take();
    // A script's own store is no loss either.
    eraseAllowed_ = line.starts_with("load ");
}

std::optional<Fault> SoundStateCheck::check(Engine& engine) {
    if (auto fault = errorsLogged()) return fault;
    if (auto fault = runners(engine)) return fault;
    if (auto fault = runnerDrawnInView(engine)) return fault;
    if (auto fault = gameTimeRuns(engine)) return fault;
    if (auto fault = characterChoice(engine)) return fault;
    // A replay being watched plays on a store of its own, the progress its run started from; the player's
    // is set aside, and the first look after the watch finds it no further back than before.
    if (!watchingReplay(engine)) {
        if (auto fault = progressForward(engine)) return fault;
        if (auto fault = completedLevelsCounted(engine)) return fault;
    }
    if (auto fault = countsNotNegative(engine)) return fault;
    if (auto fault = finishedOpensNext(engine)) return fault;
    if (auto fault = silentWhileOff(engine)) return fault;
    if (auto fault = runStartsAtZero(engine)) return fault;
    if (auto fault = levelLabels(engine)) return fault;
    if (auto fault = entryViewSettled(engine)) return fault;
    if (auto fault = buttonsPressable(engine)) return fault;
    if (auto fault = labelsFit(engine)) return fault;
    return std::nullopt;
}

/// A run's score starts at 0: right after a level is entered from the map, or a new character (a snail, a
/// retry) starts running, before any point can have been earned, the score reads 0.
std::optional<Fault> SoundStateCheck::runStartsAtZero(Engine& engine) {
    LevelManager* levels = LevelManager::_instance.get();
    ScoreManager* score = ScoreManager::_instance.get();
    const double now = engine.time().time();
    const bool level = levels && levels->Canvas1 && levels->Canvas1->object().activeInHierarchy();
    const bool running = PlayerController::_instance.get() != nullptr;
    // No point can be earned in the tenth of a second before the level's character is placed.
    const bool fresh = now >= lastCheckTime_ && now - lastCheckTime_ < 0.1;
    const Text* label = score ? score->_scoreText.get() : nullptr;
    const std::string shows = label ? label->text() : "";
    const bool zero = score && score->_score == 0 && (!label || shows.ends_with("\n0") || shows == "0");
    std::optional<Fault> fault;
    const std::string seen =
        score ? "score " + std::to_string(score->_score) + ", label \"" + shows + "\"" : "";
    if (score && fresh && !zero) {
        if (level && !levelShownAtLastCheck_)
            fault = Fault{"score-carried-over", "a level entered from the map starts with " + seen};
        else if (level && running && !runnerAtLastCheck_)
            fault = Fault{"score-carried-over", "a new run starts with " + seen};
    }
    levelShownAtLastCheck_ = level;
    runnerAtLastCheck_ = running;
    lastCheckTime_ = now;
    return fault;
}

/// Saved progress never goes backwards, except at a confirmed erase.
std::optional<Fault> SoundStateCheck::progressForward(Engine& engine) {
    const nlohmann::json now = engine.settings().toJson();
    // Answered in this command: the rest of it may start from nothing.
    if (eraseAnswers(engine).take()) eraseAllowed_ = true;
    if (!eraseAllowed_) {
        for (const auto& [key, before] : best_.items()) {
            const auto it = now.find(key);
            if (auto why = wentBack(key, before, it == now.end() ? nullptr : &*it))
                return Fault{"progress-lost", *why};
        }
    }
    best_ = nlohmann::json::object();
    for (const auto& [key, entry] : now.items())
        if (isProgressKey(key)) best_[key] = entry;
    return std::nullopt;
}

/// A level marked complete ("ItemsLevel" + N is "True") has its count: every diamond of the level.
std::optional<Fault> SoundStateCheck::completedLevelsCounted(Engine& engine) {
    const SettingsStore& store = engine.settings();
    for (int n = 1; n <= progress::kLevelCount; ++n) {
        if (store.getString(progress::itemsLevel(n)) != "True") continue;
        auto [it, added] = diamonds_.try_emplace(n, 0);
        if (added) it->second = levelDiamondCount(engine, n);
        const int count = store.getInt(progress::itemsCountLevel(n), -1);
        if (count != it->second)
            return Fault{"complete-without-count",
                         progress::itemsLevel(n) + " is \"True\" but " + progress::itemsCountLevel(n) +
                             " is " + (count < 0 ? "absent" : std::to_string(count)) + " of the level's " +
                             std::to_string(it->second) + " diamonds"};
    }
    return std::nullopt;
}

/// Every shown, interactable button takes a tap at its centre, unless something covers it on purpose. A
/// cover that goes within a quarter second (a screen change under way) does not count.
std::optional<Fault> SoundStateCheck::buttonsPressable(Engine& engine) {
    const uint64_t frame = engine.time().frameCount();
    std::map<std::string, uint64_t> covered;
    for (const ShownButton& shown : shownButtons(engine)) {
        if (!shown.blocker || shown.coveredOnPurpose) continue;
        const std::string what = shown.button->object().path() + " at " + pointText(shown.centre) +
                                 " is covered by " + shown.blocker->path();
        const auto seen = coveredSince_.find(what);
        const uint64_t since = seen == coveredSince_.end() ? frame : seen->second;
        if (frame - since >= kSettleFrames) return Fault{"button-covered", what};
        covered.emplace(what, since);
    }
    coveredSince_ = std::move(covered);
    return std::nullopt;
}

/// No error line in the log: with the shipped content an error is a fault or bad data.
std::optional<Fault> SoundStateCheck::errorsLogged() {
    const std::vector<LogLine>& lines = log().lines();
    if (lines.size() < logSeen_) logSeen_ = 0;
    for (size_t i = logSeen_; i < lines.size(); ++i) {
        if (lines[i].level != LogLevel::Error) continue;
        logSeen_ = lines.size();
        return Fault{"error-logged", lines[i].text};
    }
    logSeen_ = lines.size();
    return std::nullopt;
}

/// No shown label's text is wider or taller than its rect (after it shrinks and wraps as labels do). A misfit
/// that goes within a quarter second (a panel popping up at a smaller scale) does not count.
std::optional<Fault> SoundStateCheck::labelsFit(Engine& engine) {
    if (!measure_) return std::nullopt;
    const uint64_t frame = engine.time().frameCount();
    std::map<std::string, uint64_t> misfit;
    for (const std::string& why : labelsThatDoNotFit(engine, *measure_, kScreenScale)) {
        const std::string label = why.substr(0, why.find(':'));
        const auto seen = misfitSince_.find(label);
        const uint64_t since = seen == misfitSince_.end() ? frame : seen->second;
        if (frame - since >= kSettleFrames) return Fault{"label-overflow", why};
        misfit.emplace(label, since);
    }
    misfitSince_ = std::move(misfit);
    return std::nullopt;
}

}  // namespace engine
