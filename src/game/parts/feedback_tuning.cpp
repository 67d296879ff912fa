/*
 * Turns a JSON text into the numbers and colours of the play feedback. load fetches the text, and
 * parse starts from a default FeedbackTuning and lets a Reader overwrite one field at a time. A
 * field that is absent or unusable leaves its default in place, so one mistake in the file does
 * not cost the rest. Nested bursts get a Reader of their own, whose name is extended by the key so
 * that a logged error names the full path to the field.
 */
#include "game/parts/feedback_tuning.hpp"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/json_fields.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"

namespace engine {

namespace {

using nlohmann::json;

/// Reads the fields of one JSON object into the tuning, logging each field that is there but unusable.
class Reader {
  public:
    Reader(const json& node, std::string where) : node_(node), where_(std::move(where)) {}

    // Both bounds are allowed. A value outside them is refused, not clamped: with a range of 0 to
    // 5, a 7 leaves `out` as it was.
    void number(const char* key, float& out, float min, float max) {
        const json* v = field(key);
        if (!v) return;
        if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < min ||
            v->get<double>() > max) {
            bad(key, "a number from " + format(min) + " to " + format(max));
            return;
        }
        out = v->get<float>();
    }
    // Goes through number, so a fraction passes the range check and is then cut off: 12.7 becomes
    // 12. After a refusal the old count is converted back unchanged, as the limits used here are
    // small enough for a float to hold exactly.
    void count(const char* key, int& out, int min, int max) {
        float value = static_cast<float>(out);
        number(key, value, static_cast<float>(min), static_cast<float>(max));
        out = static_cast<int>(value);
    }
    void color(const char* key, Color& out) {
        const json* v = field(key);
        if (!v) return;
        if (const std::optional<Color> c = jsonColor(*v))
            out = *c;
        else
            bad(key, std::string(kColorShape));
    }
    void colors(const char* key, std::vector<Color>& out) {
        const json* v = field(key);
        if (!v) return;
        // Collected aside first, so a single bad entry keeps the whole old list instead of leaving
        // half of a new one. An empty array is accepted and empties the list.
        std::vector<Color> read;
        bool ok = v->is_array();
        for (size_t i = 0; ok && i < v->size(); ++i) {
            const std::optional<Color> c = jsonColor((*v)[i]);
            ok = c.has_value();
            if (ok) read.push_back(*c);
        }
        if (ok)
            out = std::move(read);
        else
            bad(key, "a list of colours [r, g, b(, a)]");
    }
    /// The object under `key`, or nothing (logged when it is there but not an object).
    const json* object(const char* key) {
        const json* v = field(key);
        if (v && !v->is_object()) {
            bad(key, "an object");
            return nullptr;
        }
        return v;
    }
    const std::string& where() const { return where_; }
    const json* field(const char* key) const { return jsonField(node_, key); }
    void bad(const char* key, const std::string& wanted) const {
        log().error(where_ + "." + key + " must be " + wanted + "; the default is kept");
    }

  private:
    // Shortens the six decimals of to_string for the message: 0.01 comes as "0.010000" and leaves
    // as "0.01", and 50 loses its zeros and then the bare point. The point stops the trimming, so
    // the zero of "50" stays.
    static std::string format(float x) {
        std::string s = std::to_string(x);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }

    // Only a reference: the JSON value has to outlive the Reader. parse keeps the root in a local
    // variable for that reason.
    const json& node_;
    std::string where_;
};

void readBurst(Reader& parent, const char* key, BurstTuning& burst) {
    const json* node = parent.object(key);
    if (!node) return;
    Reader r(*node, parent.where() + "." + key);
    r.count("count", burst.count, 0, 256);
    r.number("speedMin", burst.speedMin, 0, 50);
    r.number("speedMax", burst.speedMax, 0, 50);
    r.number("lifeMin", burst.lifeMin, 0.01f, 10);
    r.number("lifeMax", burst.lifeMax, 0.01f, 10);
    r.number("sizeMin", burst.sizeMin, 0.001f, 5);
    r.number("sizeMax", burst.sizeMax, 0.001f, 5);
    r.number("gravity", burst.gravity, -100, 100);
    r.number("direction", burst.direction, -360, 360);
    r.number("spread", burst.spread, 0, 360);
    r.number("spin", burst.spin, 0, 20);
    r.colors("colors", burst.colors);
    // Each field was checked alone, so a minimum from the file can exceed a maximum that kept its
    // default. The minimum wins: 6 with a maximum of 4 gives 6 to 6, and the range is never
    // reversed.
    if (burst.speedMax < burst.speedMin) burst.speedMax = burst.speedMin;
    if (burst.lifeMax < burst.lifeMin) burst.lifeMax = burst.lifeMin;
    if (burst.sizeMax < burst.sizeMin) burst.sizeMax = burst.sizeMin;
}

}  // namespace

FeedbackTuning FeedbackTuning::parse(std::string_view text, std::string_view source) {
    FeedbackTuning t;
    // With exceptions off, broken text gives a discarded value, which the next test catches
    // together with valid JSON that is not an object.
    const json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) {
        log().error(std::string(source) + ": not a JSON object; the play feedback keeps its defaults");
        return t;
    }
    Reader r(root, std::string(source));
    // Durations of pops, squash, scores and toast must stay above 0: a Timer begun at 0 never
    // runs, so its cue would never be ended. Shake and flash may be 0, which switches them off.
    r.number("popSeconds", t.popSeconds, 0.01f, 5);
    r.number("popScale", t.popScale, 0.1f, 5);
    r.number("squashSeconds", t.squashSeconds, 0.01f, 5);
    r.number("squashAmount", t.squashAmount, 0, 0.9f);
    r.number("scoreSeconds", t.scoreSeconds, 0.01f, 5);
    r.number("scoreRise", t.scoreRise, -1920, 1920);
    r.number("scoreFontSize", t.scoreFontSize, 8, 400);
    r.color("scoreColor", t.scoreColor);
    r.color("scoreMutedColor", t.scoreMutedColor);
    r.number("shakeSeconds", t.shakeSeconds, 0, 5);
    r.number("shakeAmplitude", t.shakeAmplitude, 0, 2);
    r.number("flashSeconds", t.flashSeconds, 0, 5);
    r.number("flashAlpha", t.flashAlpha, 0, 1);
    r.color("flashColor", t.flashColor);
    r.number("toastSeconds", t.toastSeconds, 0.1f, 30);
    r.number("toastFade", t.toastFade, 0, 5);
    r.number("markerDelay", t.markerDelay, 0, 5);
    r.number("markerFade", t.markerFade, 0, 5);
    r.count("poolSize", t.poolSize, 1, 1024);
    readBurst(r, "fall", t.fall);
    readBurst(r, "finish", t.finish);
    readBurst(r, "lift", t.lift);
    readBurst(r, "muted", t.muted);
    std::vector<Color> pairs;
    r.colors("characterColors", pairs);
    // The flat list is split two by two: four colours add the pairs (0, 1) and (2, 3). An odd
    // count leaves it unclear which colour is absent, so none is taken.
    if (pairs.size() % 2 != 0) {
        r.bad("characterColors", "pairs of colours (body, accent) per character");
    } else {
        for (size_t i = 0; i + 1 < pairs.size(); i += 2)
            t.characterColors.push_back({pairs[i], pairs[i + 1]});
    }
    std::vector<Color> snail;
    r.colors("snailColors", snail);
    // Taken only as one complete pair; with the key absent the list is empty and the default
    // stays.
    if (snail.size() == 2) t.snailColors = {snail[0], snail[1]};
    return t;
}

// `path` goes to the resources without its ending; ".json" is added only to the name used in
// messages. A failed load still returns a usable tuning, so the caller needs no check.
FeedbackTuning FeedbackTuning::load(const Resources& resources, std::string_view path) {
    const auto text = resources.loadText(path);
    if (!text) {
        log().error("play feedback: no resource '" + std::string(path) + ".json'; the defaults are used");
        return {};
    }
    return parse(*text, std::string(path) + ".json");
}

}  // namespace engine
