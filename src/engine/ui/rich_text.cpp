/*
 * Turns label text into lines of styled runs, with or without tags. parseRichText scans the text
 * and tracks where the literal text not yet appended starts. TagState holds the open tags and
 * yields the style in effect, while LineBuilder collects the literal pieces and the breaks. A
 * piece has to be appended with the style it had before the next tag changes it, and take() comes
 * last because it moves the lines out. plainTextLines feeds the same builder with one fixed style.
 */
#include "engine/ui/rich_text.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

#include "engine/decimal.hpp"

namespace engine {

namespace {

// Larger sizes are surely a typo; the tag then shows as text rather than as one enormous glyph.
constexpr float kMaxTagSize = 4096;

struct Style {
    float size;
    Color color;
    bool bold;
};

constexpr Color rgb(int r, int g, int b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

constexpr std::array<std::pair<std::string_view, Color>, 16> kNamedColors{{
    {"white", rgb(255, 255, 255)},
    {"black", rgb(0, 0, 0)},
    {"red", rgb(255, 0, 0)},
    {"green", rgb(0, 128, 0)},
    {"lime", rgb(0, 255, 0)},
    {"blue", rgb(0, 0, 255)},
    {"yellow", rgb(255, 255, 0)},
    {"orange", rgb(255, 165, 0)},
    {"cyan", rgb(0, 255, 255)},
    {"aqua", rgb(0, 255, 255)},
    {"magenta", rgb(255, 0, 255)},
    {"fuchsia", rgb(255, 0, 255)},
    {"purple", rgb(128, 0, 128)},
    {"brown", rgb(165, 42, 42)},
    {"grey", rgb(128, 128, 128)},
    {"gray", rgb(128, 128, 128)},
}};

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold for non-ASCII bytes.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Gives 0 to 15, or -1 for a character that is no hex digit; parseColor tests for that before it
// combines two digits.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<float> parseSize(std::string_view value) {
    const std::optional<double> size = parseDecimal(value);
    if (!size || *size <= 0 || *size > kMaxTagSize) return std::nullopt;
    return static_cast<float>(*size);
}

// Collects runs into lines, merging neighbours of the same style.
class LineBuilder {
  public:
    // One line exists from the start, so lines_.back() is valid until take(), and empty text still
    // yields a line.
    LineBuilder() { lines_.emplace_back(); }

    void append(std::string_view text, const Style& style) {
        if (text.empty()) return;
        TextLine& line = lines_.back();
        if (!line.runs.empty()) {
            TextRun& last = line.runs.back();
            // Merging undoes splits that changed nothing: in "a<b></b>c" both letters arrive
            // separately with the same style and end up as the single run "ac".
            if (last.size == style.size && last.color == style.color && last.bold == style.bold) {
                last.text.append(text);
                return;
            }
        }
        // The first run sets the height even when it is smaller than the size the line was opened
        // with. After a break at size 40, a line holding only size 20 text gets height 20.
        if (line.runs.empty() || style.size > line.size) line.size = style.size;
        line.runs.push_back({std::string(text), style.size, style.color, style.bold});
    }

    /// Ends the current line; `style` is the one in effect at the break.
    void breakLine(const Style& style) {
        endLine(style);
        lines_.push_back({{}, style.size});
    }

    std::vector<TextLine> take(const Style& style) {
        endLine(style);
        return std::move(lines_);
    }

  private:
    // A line with no runs is as tall as the style at its end (the size its line break is set in).
    void endLine(const Style& style) {
        if (lines_.back().runs.empty()) lines_.back().size = style.size;
    }

    std::vector<TextLine> lines_;
};

// The tags open at one point of the text: a stack per kind, so a closing tag ends the latest of its kind.
class TagState {
  public:
    TagState(float size, Color color, bool bold) : base_{size, color, bold} {}

    // The innermost open tag of each kind wins, and the base style fills in where none is open.
    // Bold is a count, not a stack, and a bold base cannot be switched off by a tag.
    Style style() const {
        return {sizes_.empty() ? base_.size : sizes_.back(), colors_.empty() ? base_.color : colors_.back(),
                base_.bold || boldDepth_ > 0};
    }

    /// Applies the tag between '<' and '>'; false when it is not a tag this parser knows.
    bool apply(std::string_view tag) {
        // Without '=' substr(0, npos) takes the whole tag as the name. Every path that returns
        // false leaves the stacks and the bold depth unchanged, so the caller can keep the tag as
        // literal text.
        const size_t eq = tag.find('=');
        const std::string name = lower(tag.substr(0, eq));
        if (eq == std::string_view::npos) {
            if (name == "b") {
                ++boldDepth_;
                return true;
            }
            if (name == "/b") {
                if (boldDepth_ == 0) return false;
                --boldDepth_;
                return true;
            }
            if (name == "/size") return pop(sizes_);
            if (name == "/color") return pop(colors_);
            return false;
        }
        const std::string_view value = tag.substr(eq + 1);
        if (name == "size") {
            auto size = parseSize(value);
            if (size) sizes_.push_back(*size);
            return size.has_value();
        }
        if (name == "color") {
            auto color = parseColor(value);
            if (color) colors_.push_back(*color);
            return color.has_value();
        }
        return false;
    }

  private:
    template <class T>
    static bool pop(std::vector<T>& stack) {
        if (stack.empty()) return false;
        stack.pop_back();
        return true;
    }

    Style base_;
    std::vector<float> sizes_;
    std::vector<Color> colors_;
    int boldDepth_ = 0;
};

}  // namespace

std::optional<Color> parseColor(std::string_view value) {
    // Accepts a quoted value, as in color="red". The length check keeps a lone quote from counting
    // as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (!value.empty() && value.front() == '#') {
        const std::string_view hex = value.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        // Alpha starts at 1, so the six-digit form is opaque.
        float channels[4] = {1, 1, 1, 1};
        // Each pair of digits is one channel: "80" gives 8 * 16 + 0 = 128, stored as 128 / 255,
        // about 0.5. The length check above keeps hex[i + 1] in range.
        for (size_t i = 0; i < hex.size(); i += 2) {
            const int hi = hexDigit(hex[i]);
            const int lo = hexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return Color{channels[0], channels[1], channels[2], channels[3]};
    }
    const std::string name = lower(value);
    for (const auto& [known, color] : kNamedColors)
        if (known == name) return color;
    return std::nullopt;
}

std::vector<TextLine> parseRichText(std::string_view text, float baseSize, Color baseColor, bool baseBold) {
    TagState tags(baseSize, baseColor, baseBold);
    LineBuilder lines;
    size_t literalStart = 0;  // start of the literal text not yet appended
    size_t i = 0;
    // Uses the style at the time of the call, so it suits breaks and the end of the text but not a
    // tag that has already been applied.
    auto flush = [&](size_t end) {
        lines.append(text.substr(literalStart, end - literalStart), tags.style());
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            flush(i);
            // "\r\n" is one break.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.breakLine(tags.style());
            literalStart = ++i;
            continue;
        }
        if (c == '<') {
            const size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                const std::string_view tag = text.substr(i + 1, close - i - 1);
                // Taken before apply(), which changes the style as soon as it accepts the tag.
                const Style before = tags.style();
                // A '<' or a line break inside means this '<' opens no tag. In "1 < 2 <b>x</b>"
                // the first candidate is " 2 <b", which is refused; the scan then moves on and
                // finds "<b>" by itself.
                if (tag.find_first_of("<\n\r") == std::string_view::npos && tags.apply(tag)) {
                    // The text before the tag keeps the style it had.
                    lines.append(text.substr(literalStart, i - literalStart), before);
                    literalStart = i = close + 1;
                    continue;
                }
            }
        }
        ++i;
    }
    // Appends what follows the last tag or break. When the text ends in a newline this adds
    // nothing, and the empty last line stays.
    flush(text.size());
    return lines.take(tags.style());
}

std::vector<TextLine> plainTextLines(std::string_view text, float size, Color color, bool bold) {
    const Style style{size, color, bold};
    LineBuilder lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.append(text.substr(start, i - start), style);
        // Steps onto the '\n' of a "\r\n" pair, so that `start` below lands after both characters.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines.breakLine(style);
        start = i + 1;
    }
    lines.append(text.substr(start), style);
    return lines.take(style);
}

}  // namespace engine
