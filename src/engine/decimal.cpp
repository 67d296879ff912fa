/*
 * Reads a whole text as a finite decimal number. isDecimal settles the form first, so whichever
 * conversion is compiled in gets the same set of texts and cannot accept extras such as hex or
 * leading spaces.
 */
#include "engine/decimal.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>
#include <version>

namespace engine {

namespace {

bool isDigit(char c) {
    // The cast is needed because isdigit is undefined for negative values, which non-ASCII bytes
    // have where char is signed.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// -?(D+(.D*)?|.D+)([eE][+-]?D+)? : the texts std::from_chars reads as finite numbers.
bool isDecimal(std::string_view text) {
    size_t i = 0;
    auto digits = [&] {
        const size_t from = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        return i - from;
    };
    if (i < text.size() && text[i] == '-') ++i;
    size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // Digits on both sides of the point count together: "5." and ".5" have one, "." and "-" none.
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        // An exponent mark needs digits after it, so "2e" and "2e+" are refused.
        if (digits() == 0) return false;
    }
    return i == text.size();
}

}  // namespace

std::optional<double> parseDecimal(std::string_view text) {
    if (!isDecimal(text)) return std::nullopt;
    double value = 0;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "1e999" has the right form but fails here as out of range.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
#else
    // The classic locale, so a decimal point is a '.' whatever the user's locale says.
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    in >> value;
    if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
#endif
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace engine
