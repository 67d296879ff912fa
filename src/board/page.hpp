#pragma once

#include <string>

namespace engine::board {

/// The public page of the boards: one self-contained HTML document that reads /v1/boards/ with fetch.
const std::string& boardPage();

}  // namespace engine::board
