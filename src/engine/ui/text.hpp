#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "engine/ui/rich_text.hpp"
#include "engine/vec.hpp"

namespace engine {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

/// A label drawn inside its object's rect. Style fields can be changed at any time; `lines()` follows them.
class Text final : public Component {
  public:
    /// Canvas pixels at the reference resolution.
    float fontSize = 40;
    Color color{0, 0, 0, 1};
    HorizontalAlign horizontal = HorizontalAlign::Left;
    VerticalAlign vertical = VerticalAlign::Top;
    bool bold = false;
    /// When on, `<size>`, `<color>` and `<b>` tags style the text; when off they show as written.
    bool richText = true;

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

    /// The text split into styled lines for drawing; valid until the text or a style field changes.
    const std::vector<TextLine>& lines() const;

    /// Adds "text" to a scene dump.
    void describe(nlohmann::json& node) const override;

    /// "left" / "center" / "right" and "top" / "middle" / "bottom" (any case); false for anything else.
    static bool parseHorizontal(std::string_view name, HorizontalAlign& out);
    static bool parseVertical(std::string_view name, VerticalAlign& out);

  private:
    struct Key {
        std::string text;
        float size;
        Color color;
        bool bold;
        bool rich;
    };
    std::string text_;
    mutable Key cachedFor_{};
    mutable std::vector<TextLine> lines_;
    mutable bool cached_ = false;
};

}  // namespace engine
