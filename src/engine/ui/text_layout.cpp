#include "engine/ui/text_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene_object.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

namespace {

// How far each shrinking step goes beyond what the last measure asked for, and how many steps to try.
constexpr float kStep = 0.94f;
constexpr int kShrinkSteps = 12;
// Text below two pixels is not drawn (a zero scale, or a panel folded nearly away).
constexpr int kSmallestPixelSize = 2;

int pixelSize(float canvasSize, float scale) {
    return static_cast<int>(std::lround(canvasSize * scale));
}

// One word of a source line, with the style of its run; `space` when a space came before it (none comes
// between the parts of a path).
struct Word {
    std::string_view text;
    const TextRun* run;
    bool space;
};

class LineBuilder {
  public:
    LineBuilder(TextMeasure& measure, float scale) : measure_(measure), scale_(scale) {}

    // Lays out one source line; with `maxWidth` finite, wraps it at spaces onto as many lines as it needs.
    void add(const TextLine& line, float maxWidth, std::vector<PlacedTextLine>& out) {
        PlacedTextLine current;
        float lineSize = 0;
        if (!std::isfinite(maxWidth)) {
            for (const TextRun& run : line.runs) append(current, run, run.text);
            finish(current, line.size, out);
            return;
        }
        for (const Word& word : words(line)) {
            const int size = pixelSize(word.run->size, scale_);
            const int wordWidth = measure_.width(word.text, size, word.run->bold);
            const int space =
                word.space && !current.runs.empty() ? measure_.width(" ", size, word.run->bold) : 0;
            if (!current.runs.empty() && current.width + space + wordWidth > maxWidth) {
                finish(current, lineSize, out);
                current = {};
                lineSize = 0;
            }
            const bool spaced = word.space && !current.runs.empty();
            append(current, *word.run, spaced ? " " + std::string(word.text) : std::string(word.text));
            lineSize = std::max(lineSize, word.run->size);
        }
        finish(current, lineSize > 0 ? lineSize : line.size, out);
    }

  private:
    static std::vector<Word> words(const TextLine& line) {
        std::vector<Word> out;
        bool space = false;
        for (const TextRun& run : line.runs) {
            std::string_view rest = run.text;
            while (!rest.empty()) {
                const size_t start = rest.find_first_not_of(' ');
                if (start == std::string_view::npos) {
                    space = true;
                    break;
                }
                space = space || start > 0;
                rest.remove_prefix(start);
                // A word ends at a space, or just after a slash (a long path breaks between its folders).
                const size_t spaceAt = std::min(rest.find(' '), rest.size());
                const size_t slashAt = rest.find('/');
                const size_t end = slashAt < spaceAt ? slashAt + 1 : spaceAt;
                out.push_back({rest.substr(0, end), &run, space});
                rest.remove_prefix(end);
                space = false;
            }
        }
        return out;
    }

    // Adds `text` in the style of `run`, joining the last run when the style is the same.
    void append(PlacedTextLine& line, const TextRun& run, std::string text) {
        const int size = pixelSize(run.size, scale_);
        if (!line.runs.empty()) {
            PlacedTextRun& last = line.runs.back();
            if (last.pixelSize == size && last.bold == run.bold && last.color == run.color) {
                last.text += text;
                last.width = measure_.width(last.text, size, run.bold);
                line.width = last.x + last.width;
                return;
            }
        }
        PlacedTextRun placed{std::move(text), size, run.color, run.bold, line.width, 0};
        placed.width = measure_.width(placed.text, size, run.bold);
        line.width += placed.width;
        line.ascent = std::max(line.ascent, measure_.metrics(size, run.bold).ascent);
        line.runs.push_back(std::move(placed));
    }

    // Closes a line: runs of different sizes share its baseline; its height is the font's line skip.
    void finish(PlacedTextLine& line, float canvasSize, std::vector<PlacedTextLine>& out) {
        const int skip = measure_.metrics(std::max(1, pixelSize(canvasSize, scale_)), false).lineSkip;
        line.height = std::max(skip, line.ascent);
        out.push_back(std::move(line));
    }

    TextMeasure& measure_;
    float scale_;
};

TextLayout build(const std::vector<TextLine>& lines, Vec2 box, float scale, float factor, bool wrap,
                 TextMeasure& measure) {
    TextLayout layout;
    layout.factor = factor;
    layout.wrapped = wrap;
    LineBuilder builder(measure, scale * factor);
    const float maxWidth = wrap ? box.x : std::numeric_limits<float>::infinity();
    for (const TextLine& line : lines) builder.add(line, maxWidth, layout.lines);
    for (const PlacedTextLine& line : layout.lines) {
        layout.width = std::max(layout.width, line.width);
        layout.height += line.height;
    }
    // Half a pixel of slack: the box comes from fractional canvas rects.
    layout.fits = layout.width <= box.x + 0.5f && layout.height <= box.y + 0.5f;
    return layout;
}

// The factor that would make `layout` fit `box` if text scaled exactly with its size.
float fittingFactor(const TextLayout& layout, Vec2 box) {
    float wanted = layout.factor;
    if (layout.width > 0) wanted = std::min(wanted, layout.factor * box.x / static_cast<float>(layout.width));
    if (layout.height > 0)
        wanted = std::min(wanted, layout.factor * box.y / static_cast<float>(layout.height));
    return std::min(wanted, layout.factor * kStep);
}

float largestSize(const std::vector<TextLine>& lines) {
    float largest = 0;
    for (const TextLine& line : lines)
        for (const TextRun& run : line.runs) largest = std::max(largest, run.size);
    return largest;
}

}  // namespace

TextLayout layoutText(const std::vector<TextLine>& lines, Vec2 box, float pixelsPerCanvasPixel,
                      float minFactor, TextMeasure& measure) {
    const float scale = pixelsPerCanvasPixel;
    const float largest = largestSize(lines);
    if (scale <= 0 || largest <= 0) return {};
    // Below this factor the largest run would be under two pixels: nothing is left to read.
    const float floor = static_cast<float>(kSmallestPixelSize) / (largest * scale);
    minFactor = std::clamp(minFactor, floor, 1.0f);

    TextLayout layout = build(lines, box, scale, 1, false, measure);
    // Shrink on one line down to the readable minimum.
    for (int step = 0; !layout.fits && layout.factor > minFactor && step < kShrinkSteps; ++step)
        layout = build(lines, box, scale, std::max(minFactor, fittingFactor(layout, box)), false, measure);
    if (layout.fits) return layout;
    // Then wrap at spaces; shrink further only while the wrapped text still does not fit.
    layout = build(lines, box, scale, minFactor, true, measure);
    for (int step = 0; !layout.fits && layout.factor > floor && step < kShrinkSteps; ++step)
        layout = build(lines, box, scale, std::max(floor, fittingFactor(layout, box)), true, measure);
    return layout;
}

float textScaleOf(Vec2 worldScale) {
    return std::min(std::abs(worldScale.x), std::abs(worldScale.y));
}

TextLayout layoutLabel(const Text& text, Vec2 box, float textScale, TextMeasure& measure) {
    if (textScale <= 0 || text.text().empty()) return {};
    const std::vector<TextLine>& lines = text.lines();
    const float largest = largestSize(lines);
    if (largest * textScale < kSmallestPixelSize) return {};
    const float minFactor = largest > kMinReadableTextSize ? kMinReadableTextSize / largest : 1.0f;
    return layoutText(lines, box, textScale, minFactor, measure);
}

std::vector<LabelFit> shownLabelFits(Engine& engine, TextMeasure& measure, float pixelsPerCanvasPixel) {
    std::vector<LabelFit> fits;
    for (const UiElement& element : ui(engine).elements()) {
        if (!element.text) continue;
        const float scale = textScaleOf(element.scale);
        const Vec2 box{element.rect.w * pixelsPerCanvasPixel, element.rect.h * pixelsPerCanvasPixel};
        const TextLayout layout = layoutLabel(*element.text, box, scale * pixelsPerCanvasPixel, measure);
        if (layout.lines.empty()) continue;
        const float largest = largestSize(element.text->lines());
        const bool readable =
            largest < kMinReadableTextSize || largest * layout.factor >= kMinReadableTextSize - 0.5f;
        LabelFit fit{element.object, element.rect, {}, layout.fits, readable};
        const float w = static_cast<float>(layout.width) / pixelsPerCanvasPixel;
        const float h = static_cast<float>(layout.height) / pixelsPerCanvasPixel;
        const Text& text = *element.text;
        const float freeX = element.rect.w - w, freeY = element.rect.h - h;
        const float left = text.horizontal == HorizontalAlign::Left    ? 0
                           : text.horizontal == HorizontalAlign::Right ? freeX
                                                                       : freeX / 2;
        const float top = text.vertical == VerticalAlign::Top      ? 0
                          : text.vertical == VerticalAlign::Bottom ? freeY
                                                                   : freeY / 2;
        fit.drawn = {element.rect.x + left, element.rect.y + top, w, h};
        fits.push_back(fit);
    }
    return fits;
}

std::vector<std::string> labelsThatDoNotFit(Engine& engine, TextMeasure& measure,
                                            float pixelsPerCanvasPixel) {
    std::vector<std::string> out;
    for (const LabelFit& fit : shownLabelFits(engine, measure, pixelsPerCanvasPixel)) {
        if (fit.fits && fit.readable) continue;
        out.push_back(fit.object->path() + ": text " + std::to_string(static_cast<int>(fit.drawn.w)) + " x " +
                      std::to_string(static_cast<int>(fit.drawn.h)) + " in a rect " +
                      std::to_string(static_cast<int>(fit.rect.w)) + " x " +
                      std::to_string(static_cast<int>(fit.rect.h)) +
                      (fit.fits ? ", shrunk below the readable size" : ""));
    }
    return out;
}

}  // namespace engine
