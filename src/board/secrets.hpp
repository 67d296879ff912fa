#pragma once

#include <string>
#include <string_view>

namespace engine::board {

/// `bytes` random bytes from the system's generator, as lowercase hex (2 × bytes characters).
std::string randomHex(size_t bytes);
/// A code of `length` characters from an alphabet without look-alikes (no 0/O, 1/I/L), for typing by hand.
std::string randomCode(size_t length);
/// SHA-256 of `text` as lowercase hex (64 characters).
std::string sha256Hex(std::string_view text);
/// Equality whose time depends only on the lengths, never on where the texts first differ.
bool constantTimeEqual(std::string_view a, std::string_view b);

}  // namespace engine::board
