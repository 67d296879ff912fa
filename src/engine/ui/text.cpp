/*
 * Provides a label's styled lines and reads alignment names. lines() parses only when the text or
 * a style field differs from the values behind the cached result, so calling it every frame is
 * cheap as long as the label stays the same.
 */
#include "engine/ui/text.hpp"

#include <cctype>
#include <utility>

#include <nlohmann/json.hpp>

namespace engine {

const std::vector<TextLine>& Text::lines() const {
    const Key& k = cachedFor_;
    // The style fields are public and can change without notice, so they are compared on each
    // call. Alignment is left out because it does not affect the splitting. cached_ forces the
    // first build.
    const bool same = cached_ && k.text == text_ && k.size == fontSize && k.color == color &&
                      k.bold == bold && k.rich == richText;
    if (!same) {
        lines_ = richText ? parseRichText(text_, fontSize, color, bold)
                          : plainTextLines(text_, fontSize, color, bold);
        cachedFor_ = {text_, fontSize, color, bold, richText};
        cached_ = true;
    }
    return lines_;
}

void Text::describe(nlohmann::json& node) const {
    // Writes the text as it was set, with any tags still in it.
    node["text"] = text_;
}

namespace {
// Comparing the lengths first keeps b[i] in range and rules out prefix matches.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

// `out` is written only on a match, so the caller's earlier value survives an unknown name.
bool Text::parseHorizontal(std::string_view name, HorizontalAlign& out) {
    constexpr std::pair<std::string_view, HorizontalAlign> kNames[] = {{"left", HorizontalAlign::Left},
                                                                       {"center", HorizontalAlign::Center},
                                                                       {"right", HorizontalAlign::Right}};
    for (const auto& [known, value] : kNames)
        if (equalsIgnoringCase(name, known)) {
            out = value;
            return true;
        }
    return false;
}

// Works like parseHorizontal, but the central value is called "middle" here; "center" returns
// false.
bool Text::parseVertical(std::string_view name, VerticalAlign& out) {
    constexpr std::pair<std::string_view, VerticalAlign> kNames[] = {
        {"top", VerticalAlign::Top}, {"middle", VerticalAlign::Middle}, {"bottom", VerticalAlign::Bottom}};
    for (const auto& [known, value] : kNames)
        if (equalsIgnoringCase(name, known)) {
            out = value;
            return true;
        }
    return false;
}

}  // namespace engine
