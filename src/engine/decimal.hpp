#pragma once

#include <optional>
#include <string_view>

namespace engine {

/// Reads the whole of `text` as a finite decimal number ("-1.5", ".5", "2e3"): no spaces, no '+', no hex,
/// no inf or nan. Locale-independent and the same on every platform (the browser's C++ library has no
/// floating-point std::from_chars). Returns nothing for any other text or a value out of range.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace engine
