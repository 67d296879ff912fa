#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/rect_transform.hpp"
#include "engine/ui/rich_text.hpp"
#include "engine/vec.hpp"

namespace engine {

class Engine;
class SceneObject;
class Text;

/// Font metrics in pixels, as the back end that draws the text sees them.
struct FontMetrics {
    int lineSkip = 0;  // distance from one baseline to the next
    int ascent = 0;    // above the baseline
};

/// Measures text in the fonts labels are drawn with. The SDL back end implements it (sdl::Fonts); layout
/// and the fit checks only see this. Main thread only.
class TextMeasure {
  public:
    virtual ~TextMeasure() = default;
    /// Width in pixels of `text` at `pixelSize`; 0 for empty text or without a font.
    virtual int width(std::string_view text, int pixelSize, bool bold) = 0;
    /// Metrics of the font at `pixelSize`; zeros without a font.
    virtual FontMetrics metrics(int pixelSize, bool bold) = 0;
};

/// One run placed on a line: its text, style and pixel size, and its left edge from the line's left edge.
struct PlacedTextRun {
    std::string text;
    int pixelSize = 0;
    Color color;
    bool bold = false;
    int x = 0;
    int width = 0;
};

/// One laid-out line: its runs, its width, its height (to the next line) and the ascent runs share.
struct PlacedTextLine {
    std::vector<PlacedTextRun> runs;
    int width = 0;
    int height = 0;
    int ascent = 0;
};

/// A label's text laid out for a box: lines in pixels, the size factor it was shrunk by (1 = as written),
/// whether it was laid out wrapping at spaces, and whether it fits the box.
struct TextLayout {
    std::vector<PlacedTextLine> lines;
    float factor = 1;
    bool wrapped = false;
    int width = 0;   // the widest line
    int height = 0;  // all lines
    bool fits = true;
};

/// Lays out `lines` (sizes in canvas pixels) in a box of `box` pixels at `pixelsPerCanvasPixel`. Text that
/// does not fit shrinks, never below `minFactor` of its size, then wraps at spaces (shrinking further only
/// when wrapped text is still too tall or a word too wide). `fits` is false when even that fails.
TextLayout layoutText(const std::vector<TextLine>& lines, Vec2 box, float pixelsPerCanvasPixel,
                      float minFactor, TextMeasure& measure);

/// Canvas pixels below which a label does not shrink before it wraps (a label already smaller keeps its
/// size).
inline constexpr float kMinReadableTextSize = 34;

/// A label laid out the way the renderer draws it, in its rect of `box` pixels; `textScale` is pixels per
/// canvas pixel of font size (the renderer's canvas scale times the label's world scale). An empty layout
/// when `textScale` is zero or the text is empty.
TextLayout layoutLabel(const Text& text, Vec2 box, float textScale, TextMeasure& measure);

/// How much a widget's world scale (x, y) scales its text: the smaller of the two, 0 when either is 0.
float textScaleOf(Vec2 worldScale);

/// What a shown label draws, in canvas pixels: its rect and the box its laid-out lines cover; whether the
/// text fits, and whether it had to shrink below the readable size to fit.
struct LabelFit {
    SceneObject* object = nullptr;
    Rect rect;
    Rect drawn;
    bool fits = true;
    bool readable = true;
};

/// Every label the UI shows this frame (with text, at a non-zero scale), laid out as the renderer lays it
/// out when one canvas pixel is `pixelsPerCanvasPixel` pixels (0.5 for the 540 x 960 screenshot).
std::vector<LabelFit> shownLabelFits(Engine& engine, TextMeasure& measure, float pixelsPerCanvasPixel);

/// The shown labels whose text is wider or taller than their rect, or fits only below the readable size
/// ("path: why" each); empty when all fit.
std::vector<std::string> labelsThatDoNotFit(Engine& engine, TextMeasure& measure, float pixelsPerCanvasPixel);

}  // namespace engine
