#include "board/replay_check.hpp"

namespace engine::board {

Verdict playReplay(std::string_view, const std::filesystem::path&) {
    Verdict v;
    v.kind = Verdict::Kind::Malformed;
    v.why = "this server cannot play replays yet";
    return v;
}

}  // namespace engine::board
