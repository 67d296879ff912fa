/*
 * Checks how label text becomes lines of styled runs. Most cases call parseRichText directly with
 * a white, non-bold base style of size 40 and compare the whole result; single tests cover a bold
 * base and the plain path that ignores tags. The last test goes through a Text component, changing
 * its fields one after another and reading lines() each time. The small helpers at the top build
 * expected values and print both sides when a comparison fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene_dump.hpp"
#include "engine/ui/rich_text.hpp"
#include "support/ui_test_support.hpp"

namespace engine {
namespace {

constexpr float kBase = 40;
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kLime{0, 1, 0, 1};

// The defaults equal the base style passed to the parser, so an expected run names only what a tag
// changed.
TextRun run(std::string text, float size = kBase, Color color = kWhite, bool bold = false) {
    return {std::move(text), size, color, bold};
}
// The line size is not worked out from the runs. A case whose largest run differs from 40 has to
// pass it, or the comparison fails.
TextLine line(std::vector<TextRun> runs, float size = kBase) {
    return {std::move(runs), size};
}

// Used only in failure messages. Numbers print with six decimals, so 12.5 shows as 12.500000.
std::string show(const std::vector<TextLine>& lines) {
    std::string out;
    for (const TextLine& l : lines) {
        out += "[line " + std::to_string(l.size) + ":";
        for (const TextRun& r : l.runs)
            out += " {'" + r.text + "' " + std::to_string(r.size) + " rgba(" + std::to_string(r.color.r) +
                   "," + std::to_string(r.color.g) + "," + std::to_string(r.color.b) + "," +
                   std::to_string(r.color.a) + ")" + (r.bold ? " bold" : "") + "}";
        out += "]";
    }
    return out;
}

struct RichCase {
    const char* what;
    const char* text;
    std::vector<TextLine> expected;
};

class RichTextParse : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichTextParse, SplitsIntoStyledLinesAndRuns) {
    const RichCase& c = GetParam();
    const auto lines = parseRichText(c.text, kBase, kWhite, false);
    EXPECT_EQ(lines, c.expected) << c.what << "\n got:  " << show(lines) << "\n want: " << show(c.expected);
}

// Text that is not a valid tag must come through unchanged, brackets included. A run ends only
// where the style really changes, which is why "a<b></b>b" gives one run. In the alpha case, 80 in
// hex is 128, hence 128 / 255. In the blank line case, the second line holds only a tag, so it has
// no runs but takes the new size 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextParse,
    ::testing::Values(
        RichCase{"plain text is one run", "Level 7", {line({run("Level 7")})}},
        RichCase{"empty text is one empty line", "", {line({})}},
        RichCase{"size tag changes only its span; the line is as tall as its largest run",
                 "a<size=60>b</size>c",
                 {line({run("a"), run("b", 60), run("c")}, 60)}},
        RichCase{"fractional size", "<size=12.5>x</size>", {line({run("x", 12.5f)}, 12.5f)}},
        RichCase{"unclosed size styles the rest", "<size=36>Total: 12", {line({run("Total: 12", 36)}, 36)}},
        RichCase{"hex colour with alpha",
                 "<color=#FF000080>x</color>",
                 {line({run("x", kBase, {1, 0, 0, 128 / 255.0f})})}},
        RichCase{
            "hex colour in lower case, left open", "<color=#00ff00>go", {line({run("go", kBase, kLime)})}},
        RichCase{"named colours in any case",
                 "<color=red>r</color><color=Blue>b</color>",
                 {line({run("r", kBase, kRed), run("b", kBase, kBlue)})}},
        RichCase{"bold", "<b>Best</b> 12", {line({run("Best", kBase, kWhite, true), run(" 12")})}},
        RichCase{"sizes nest as a stack",
                 "<size=50>a<size=70>b</size>c</size>d",
                 {line({run("a", 50), run("b", 70), run("c", 50), run("d")}, 70)}},
        RichCase{"different tags nest",
                 "<color=red><b>x</b>y</color>z",
                 {line({run("x", kBase, kRed, true), run("y", kBase, kRed), run("z")})}},
        RichCase{"crossed closings end the latest tag of their own kind",
                 "<b><size=60>x</b>y</size>z",
                 {line({run("x", 60, kWhite, true), run("y", 60), run("z")}, 60)}},
        RichCase{"a tag that changes nothing does not split the run", "a<b></b>b", {line({run("ab")})}},
        RichCase{"newline breaks the line and the open style carries over",
                 "<size=60>top\nbottom</size> end",
                 {line({run("top", 60)}, 60), line({run("bottom", 60), run(" end")}, 60)}},
        RichCase{"blank line keeps the size in effect",
                 "a\n<size=20>\nb",
                 {line({run("a")}), line({}, 20), line({run("b", 20)}, 20)}},
        RichCase{"CR LF is one break", "a\r\nb", {line({run("a")}), line({run("b")})}},
        RichCase{"size that is not a number is text", "<size=abc>x", {line({run("<size=abc>x")})}},
        RichCase{"size of zero is text", "<size=0>x", {line({run("<size=0>x")})}},
        RichCase{"negative size is text", "<size=-4>x", {line({run("<size=-4>x")})}},
        RichCase{"short hex colour is text", "<color=#12345>x", {line({run("<color=#12345>x")})}},
        RichCase{"unknown colour name is text", "<color=tartan>x", {line({run("<color=tartan>x")})}},
        RichCase{"unknown tag is text", "<i>x</i>", {line({run("<i>x</i>")})}},
        RichCase{"closing tag with nothing open is text", "x</b></size>", {line({run("x</b></size>")})}},
        RichCase{"angle brackets in prose are text", "1 < 2 > 0", {line({run("1 < 2 > 0")})}},
        RichCase{"a '<' without '>' is text", "a<b", {line({run("a<b")})}},
        RichCase{
            "a broken tag before a good one", "<b<b>x", {line({run("<b"), run("x", kBase, kWhite, true)})}},
        RichCase{"a tag cannot span lines", "<size=\n30>x", {line({run("<size=")}), line({run("30>x")})}}),
    testing::CaseName());

TEST(RichText, BoldBaseStaysBoldAndTagsOnlyAdd) {
    const auto lines = parseRichText("<b>a</b>b", kBase, kWhite, true);
    // After </b> the style returns to the base, which is bold already. Both letters therefore
    // share one style and merge into a single run.
    EXPECT_EQ(lines, std::vector<TextLine>{line({run("ab", kBase, kWhite, true)})}) << show(lines);
}

// Line breaks still split here; only the tags lose their meaning. Both lines take the given size
// 30.
TEST(RichText, PlainLinesKeepTagsAsWritten) {
    const auto lines = plainTextLines("<b>x</b>\ny", 30, kRed, false);
    EXPECT_EQ(lines,
              (std::vector<TextLine>{line({run("<b>x</b>", 30, kRed)}, 30), line({run("y", 30, kRed)}, 30)}))
        << show(lines);
}

// The label's lines follow its text and style fields, and a scene dump shows the raw text.
using TextLabel = testing::UiTest;

TEST_F(TextLabel, LinesFollowTextAndStyleChanges) {
    SceneObject& canvas = makeCanvas("Canvas");
    SceneObject& object = engine.scene().create("Score", &canvas);
    auto& label = object.addComponent<Text>();
    label.fontSize = 50;
    label.color = kWhite;
    label.setText("<size=36>Total: 12");
    // The tag overrides fontSize for both the run and the line, so the 50 set above shows nowhere.
    // It also shows that richText is on by default.
    EXPECT_EQ(label.lines(), std::vector<TextLine>{line({run("Total: 12", 36)}, 36)});

    label.setText("Best\n3");
    ASSERT_EQ(label.lines().size(), 2u);
    EXPECT_EQ(label.lines()[0], line({run("Best", 50)}, 50));

    // These are plain field writes with no setter call and no frame, so lines() itself has to
    // notice that the style has changed since it was last read.
    label.fontSize = 64;
    label.bold = true;
    EXPECT_EQ(label.lines()[1], line({run("3", 64, kWhite, true)}, 64));

    label.richText = false;
    label.setText("<b>3</b>");
    // With richText off the tag stays in the text, and the run is bold because of the field, not
    // the tag.
    EXPECT_EQ(label.lines(), std::vector<TextLine>{line({run("<b>3</b>", 64, kWhite, true)}, 64)});

    const auto dump = dumpObject(canvas);
    // The label is the canvas's only child, hence index 0.
    EXPECT_EQ(dump["children"][0]["text"], "<b>3</b>");
}

}  // namespace
}  // namespace engine
