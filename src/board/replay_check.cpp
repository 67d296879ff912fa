#include "board/replay_check.hpp"

#include <memory>

#include "autoplay/replay_player.hpp"
#include "backends/desktop/desktop_services.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "game/flow/run_recorder.hpp"
#include "scenes/scenes.hpp"

namespace engine::board {

namespace {

Engine::Options judgeOptions(const std::filesystem::path& assets) {
    Engine::Options options;
    options.assetsDir = assets;
    options.dataDir.clear();  // nothing a replay does is saved
    options.headless = true;
    options.placesDrawnMotion = false;  // the judge reads the game's state, never a picture
    return options;
}

}  // namespace

ProvenRun provenFrom(const Replay& replay, const RunOutcome& seen) {
    ProvenRun run;
    run.assisted = replay.assist;
    for (const engine::LevelResult& level : seen.levels) {
        // A run's score belongs to the level it started from, once that level is finished.
        const int64_t score = level.level == replay.level ? seen.score : 0;
        run.finished.push_back({level.level, score, level.diamonds});
    }
    return run;
}

ReplayJudge::ReplayJudge(std::filesystem::path assetsDir) : assets_(std::move(assetsDir)) {
    Engine engine(judgeOptions(assets_));
    content_ = contentHash(engine.resources());
}

Verdict ReplayJudge::judge(std::string_view text) {
    Verdict verdict;
    // The content is checked before anything is played: the board knows one content, its own.
    const ReplayRead read = readReplay(text, std::string_view(content_));
    if (!read.replay) {
        verdict.kind =
            read.refusal == ReplayRefusal::Content ? Verdict::Kind::UnknownContent : Verdict::Kind::Malformed;
        verdict.why = read.error;
        return verdict;
    }
    const EngineMaker makeEngine = [this] {
        auto engine = std::make_unique<Engine>(judgeOptions(assets_));
        installDesktopServices(*engine);
        registerGame(*engine);
        // Hashing the content again for every replay would cost as much as playing it.
        runRecorder(*engine).knownContent(content_);
        // Runs of the same level one after another: its template is parsed once, not by every engine.
        engine->resources().shareAcrossEngines(true);
        return engine;
    };
    const ReplayVerdict played = engine::playReplay(*read.replay, makeEngine);
    switch (played.status) {
        case ReplayVerdict::Status::Match:
            verdict.kind = Verdict::Kind::Proven;
            verdict.run = provenFrom(*read.replay, played.seen);
            break;
        case ReplayVerdict::Status::Differs:
            verdict.kind = Verdict::Kind::ClaimMismatch;
            verdict.why = played.difference;
            break;
        case ReplayVerdict::Status::Refused:
            verdict.kind = played.refusal == ReplayRefusal::Content ? Verdict::Kind::UnknownContent
                                                                    : Verdict::Kind::Malformed;
            verdict.why = played.difference;
            break;
    }
    return verdict;
}

Verdict playReplay(std::string_view replay, const std::filesystem::path& assetsDir) {
    static ReplayJudge judge(assetsDir);
    // The games played here sign in and report like any game: their lines are not the server's, and a
    // worker that plays for days keeps none of them.
    log().setEcho(false);
    Verdict verdict = judge.judge(replay);
    log().clear();
    return verdict;
}

}  // namespace engine::board
