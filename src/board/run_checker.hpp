#pragma once

#include <string>
#include <string_view>

#include "board/board_store.hpp"

namespace engine::board {

/// What playing an uploaded replay showed.
struct Verdict {
    enum class Kind {
        Proven,          ///< played to the outcome it claims; `run` holds what to book
        Malformed,       ///< not a replay
        UnknownContent,  ///< recorded on level content this server does not know (unknown or altered)
        ClaimMismatch,   ///< the engine played it to another outcome than the one it claims
        Unavailable,     ///< no worker could play it in time
    };
    Kind kind = Kind::Malformed;
    ProvenRun run;
    /// For the refusal's message.
    std::string why;
};

/// Plays replays with the game's own engine and says what they prove. Thread-safe.
class RunChecker {
  public:
    virtual ~RunChecker() = default;
    virtual Verdict check(std::string_view replay) = 0;
};

}  // namespace engine::board
