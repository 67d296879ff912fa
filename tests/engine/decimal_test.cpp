#include "engine/decimal.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace engine {
namespace {

// Every text the game's parsers accept or refuse: script numbers, rich-text sizes, --quit-after.
TEST(ParseDecimal, ReadsWholeFiniteDecimalsAndRefusesEverythingElse) {
    struct Case {
        std::string_view text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"0", 0.0},
        {"42", 42.0},
        {"-1.5", -1.5},
        {"0.1", 0.1},
        {".5", 0.5},
        {"3.", 3.0},
        {"2e3", 2000.0},
        {"2E-2", 0.02},
        {"1e+2", 100.0},
        {"-0", -0.0},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1,5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},
        {"--1", std::nullopt},
        {"1.2.3", std::nullopt},
        {"12abc", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const std::optional<double> got = parseDecimal(c.text);
        ASSERT_EQ(got.has_value(), c.value.has_value());
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.value);
        }
    }
}

// Only the given characters are read, not what lies beyond the view (a tag inside a longer text).
TEST(ParseDecimal, ReadsOnlyTheView) {
    constexpr std::string_view tag = "36>label";
    EXPECT_EQ(parseDecimal(tag.substr(0, 2)), 36.0);
}

}  // namespace
}  // namespace engine
