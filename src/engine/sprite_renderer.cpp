#include "engine/sprite_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/templates.hpp"

namespace engine {

bool SpriteRenderer::setSprite(std::string_view name) {
    sprite_ = sprites(engine()).find(name);
    return sprite_ != nullptr;
}

bool SpriteRenderer::setTiled(Vec2 size) {
    if (!(std::isfinite(size.x) && std::isfinite(size.y) && size.x > 0 && size.y > 0)) {
        log().error("sprite renderer " + object().path() +
                    ": a tiled size must be two positive numbers; drawn simple");
        drawMode_ = DrawMode::Simple;
        return false;
    }
    drawMode_ = DrawMode::Tiled;
    tiledSize_ = size;
    tileLimitReported_.reset();
    return true;
}

Vec2 SpriteRenderer::worldSize() const {
    if (!sprite_) return {};
    const Vec2 size = drawMode_ == DrawMode::Tiled ? tiledSize_ : sprite_->worldSize();
    const Vec3 scale = transform().lossyScale();
    return {std::abs(size.x * scale.x), std::abs(size.y * scale.y)};
}

void SpriteRenderer::setDrawScale(Vec2 scale) {
    const uint64_t frame = engine().time().frameCount();
    drawScaleX_.note(drawScale_.x, scale.x, frame);
    drawScaleY_.note(drawScale_.y, scale.y, frame);
    drawScale_ = scale;
}

Vec2 SpriteRenderer::drawnScale() const {
    const DrawnMotion& motion = engine().motion();
    return {motion.drawnValue(drawScaleX_, drawScale_.x), motion.drawnValue(drawScaleY_, drawScale_.y)};
}

void SpriteRenderer::describe(nlohmann::json& node) const {
    node["sprite"] = sprite_ ? sprite_->name : std::string();
    node["order"] = order_;
    if (drawMode_ == DrawMode::Tiled) {
        node["drawMode"] = "tiled";
        node["size"] = {tiledSize_.x, tiledSize_.y};
    }
}

namespace {

struct Candidate {
    SpriteDraw draw;
    int order;
    float z;
    size_t sequence;  // the place in the scene's list: ties keep it
};

// A last tile thinner than this fraction of a tile is rounding noise (0.7 / 0.1 = 7.0000005), not a tile.
constexpr double kSliver = 1e-4;

long long tileCount(float area, float tile) {
    const double n = std::ceil(static_cast<double>(area) / tile - kSliver);
    return static_cast<long long>(std::clamp(n, 1.0, 1e15));
}

// The tiles of a row (or column) of `count` tiles of `step` from `origin` that meet [lo, hi]; false for none.
bool tileRange(float lo, float hi, float origin, float step, long long count, long long& first,
               long long& last) {
    const double a = std::floor((static_cast<double>(lo) - origin) / step);
    const double b = std::floor((static_cast<double>(hi) - origin) / step);
    if (!std::isfinite(a) || !std::isfinite(b) || b < 0 || a > static_cast<double>(count - 1)) return false;
    first = static_cast<long long>(std::max(a, 0.0));
    last = static_cast<long long>(std::min(b, static_cast<double>(count - 1)));
    return true;
}

// The camera of one list: where it is drawn and how a world point lands on the screen plane.
struct CameraView {
    Vec2 half;
    Vec3 position;
    Quat toCamera;
    float angle;

    // Camera-local offsets, flat on the screen plane.
    Vec3 seen(Vec3 world) const {
        const Vec3 offset = world - position;
        return toCamera.rotate({offset.x, offset.y, 0});
    }
};

// An object's frame as the camera sees it: local (x, y) lands at o + ex * x + ey * y.
struct SeenFrame {
    Vec3 o;
    Vec3 ex;
    Vec3 ey;
    float det;
};

// A rectangle in the object's frame.
struct LocalBounds {
    float x0, x1, y0, y1;
};

// How a renderer's area is cut into tiles, in the object's frame before its scale: a whole tile, the area
// the tiles cover (a simple sprite is an area of one whole tile), where the tiles start and the area's
// centre, and how many there are each way.
struct TileGrid {
    Vec2 tile;
    Vec2 area;
    float ox, oy;
    float mx, my;
    long long nx, ny;
    bool flipX, flipY;
};

// The tiles of a grid worth a look, both ends included.
struct TileSpan {
    long long i0, i1, j0, j1;
};

CameraView cameraView(const Camera& camera, float aspect, const DrawnMotion& motion) {
    // Moving objects, the camera among them, are drawn at the present moment: carried on from their
    // physics states, and turned, zoomed and scaled as their animation stands (DrawnMotion).
    const Quat turn = motion.drawnRotation(camera.object());
    return {camera.drawnHalfExtents(aspect), motion.drawnPosition(camera.object()), turn.inverse(),
            turn.eulerZ()};
}

// Nothing for a frame flattened to a line (or broken), which shows nothing.
std::optional<SeenFrame> seenFrame(const CameraView& view, const DrawnMotion& motion,
                                   const SpriteRenderer& renderer) {
    const SceneObject& object = renderer.object();
    const Vec3 origin = motion.drawnPoint(object, {0, 0, 0});
    const Vec3 unmoved = view.seen(origin);
    SeenFrame frame;
    frame.o = view.seen(origin + motion.drawnOffset(object));
    frame.ex = view.seen(motion.drawnPoint(object, {1, 0, 0})) - unmoved;
    frame.ey = view.seen(motion.drawnPoint(object, {0, 1, 0})) - unmoved;
    frame.det = frame.ex.x * frame.ey.y - frame.ey.x * frame.ex.y;
    if (frame.det == 0 || !std::isfinite(frame.det)) return std::nullopt;
    return frame;
}

// The view's corners in the object's frame bound the tiles worth a look.
LocalBounds viewInFrame(const CameraView& view, const SeenFrame& f) {
    LocalBounds b{INFINITY, -INFINITY, INFINITY, -INFINITY};
    for (const float sx : {-1.0f, 1.0f}) {
        for (const float sy : {-1.0f, 1.0f}) {
            const float px = sx * view.half.x - f.o.x, py = sy * view.half.y - f.o.y;
            const float lx = (px * f.ey.y - py * f.ey.x) / f.det, ly = (py * f.ex.x - px * f.ex.y) / f.det;
            b.x0 = std::min(b.x0, lx), b.x1 = std::max(b.x1, lx);
            b.y0 = std::min(b.y0, ly), b.y1 = std::max(b.y1, ly);
        }
    }
    return b;
}

// The area sits on the sprite's pivot; tiles run from its bottom-left corner.
TileGrid tileGrid(const SpriteRenderer& renderer, const Sprite& sprite) {
    TileGrid g;
    g.tile = sprite.worldSize();
    const bool tiled = renderer.drawMode() == SpriteRenderer::DrawMode::Tiled;
    g.area = tiled ? renderer.tiledSize() : g.tile;
    g.ox = -sprite.pivot.x * g.area.x, g.oy = -sprite.pivot.y * g.area.y;
    g.mx = g.ox + g.area.x / 2, g.my = g.oy + g.area.y / 2;
    g.nx = tiled ? tileCount(g.area.x, g.tile.x) : 1;
    g.ny = tiled ? tileCount(g.area.y, g.tile.y) : 1;
    g.flipX = renderer.flipX(), g.flipY = renderer.flipY();
    return g;
}

// A flip mirrors the area about its centre, so the tiles are laid out unflipped against the mirrored view.
// False when no tile meets the view.
bool visibleTiles(const TileGrid& g, LocalBounds view, TileSpan& span) {
    if (g.flipX) std::tie(view.x0, view.x1) = std::pair(2 * g.mx - view.x1, 2 * g.mx - view.x0);
    if (g.flipY) std::tie(view.y0, view.y1) = std::pair(2 * g.my - view.y1, 2 * g.my - view.y0);
    return tileRange(view.x0, view.x1, g.ox, g.tile.x, g.nx, span.i0, span.i1) &&
           tileRange(view.y0, view.y1, g.oy, g.tile.y, g.ny, span.j0, span.j1);
}

// What every tile of a renderer shares: its sprite, turn, tint and flips.
SpriteDraw drawOf(const SpriteRenderer& renderer, const CameraView& view, const DrawnMotion& motion,
                  const TileGrid& g, Vec3 scale) {
    SpriteDraw draw;
    draw.renderer = &renderer;
    draw.sprite = renderer.sprite();
    float angle = motion.drawnRotation(renderer.object()).eulerZ() - view.angle;
    if (angle < 0) angle += 360;
    draw.rotation = angle;
    draw.color = renderer.color();
    draw.flipX = g.flipX != (scale.x < 0);
    draw.flipY = g.flipY != (scale.y < 0);
    return draw;
}

// Adds the tiles of `span` that can be seen, in rows; false when more than kMaxTilesPerSprite were seen
// (the rest are left out).
bool addTiles(std::vector<Candidate>& candidates, const SpriteRenderer& renderer, const CameraView& view,
              const DrawnMotion& motion, const SeenFrame& f, const TileGrid& g, const TileSpan& span,
              Vec3 scale) {
    SpriteDraw draw = drawOf(renderer, view, motion, g, scale);
    const Vec2 half = view.half;
    const float z = renderer.transform().position().z;
    int made = 0;
    for (long long j = span.j0; j <= span.j1; ++j) {
        const float y0 = g.oy + static_cast<float>(j) * g.tile.y;
        const float y1 = j == g.ny - 1 ? g.oy + g.area.y : y0 + g.tile.y;
        for (long long i = span.i0; i <= span.i1; ++i) {
            const float x0 = g.ox + static_cast<float>(i) * g.tile.x;
            const float x1 = i == g.nx - 1 ? g.ox + g.area.x : x0 + g.tile.x;
            float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
            if (g.flipX) cx = 2 * g.mx - cx;
            if (g.flipY) cy = 2 * g.my - cy;
            const Vec3 centre = f.o + f.ex * cx + f.ey * cy;
            const Vec2 size{std::abs((x1 - x0) * scale.x), std::abs((y1 - y0) * scale.y)};
            // Skip what lies wholly outside the view (the quad fits in a circle around its centre).
            const float radius = 0.5f * std::hypot(size.x, size.y);
            if (std::abs(centre.x) > half.x + radius || std::abs(centre.y) > half.y + radius) continue;
            if (made == kMaxTilesPerSprite) return false;
            ++made;
            draw.centre = {0.5f + centre.x / (2 * half.x), 0.5f + centre.y / (2 * half.y)};
            const Vec2 stretch = renderer.drawnScale();
            draw.size = {size.x * stretch.x / (2 * half.x), size.y * stretch.y / (2 * half.y)};
            draw.sourceMax = {std::min(1.0f, (x1 - x0) / g.tile.x), std::min(1.0f, (y1 - y0) / g.tile.y)};
            candidates.push_back({draw, renderer.order(), z, candidates.size()});
        }
    }
    return true;
}

// Back to front: sorting order, then z, then the place in the scene's list. A plain sort with the sequence
// as the last key: stable without the temporary buffer of std::stable_sort.
void sortBackToFront(std::vector<Candidate>& candidates) {
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z < b.z;
        return a.sequence < b.sequence;
    });
}

}  // namespace

const std::vector<SpriteDraw>& spriteDrawList(Engine& engine, const Camera& camera, float aspect) {
    // Both lists keep their storage from call to call, so drawing a frame allocates nothing once they have
    // grown to the scene's size (a burst of particles included).
    thread_local std::vector<Candidate> candidates;
    thread_local std::vector<SpriteDraw> list;
    candidates.clear();
    list.clear();
    const DrawnMotion& motion = engine.motion();
    const CameraView view = cameraView(camera, aspect, motion);

    for (SpriteRenderer* renderer : engine.scene().spriteRenderers()) {
        if (!renderer || !renderer->sprite() || !renderer->isActiveAndEnabled()) continue;
        const TileGrid grid = tileGrid(*renderer, *renderer->sprite());
        const Vec3 scale = motion.drawnScale(renderer->object());
        if (grid.tile.x * scale.x == 0 || grid.tile.y * scale.y == 0) continue;
        const std::optional<SeenFrame> frame = seenFrame(view, motion, *renderer);
        if (!frame) continue;
        TileSpan span;
        if (!visibleTiles(grid, viewInFrame(view, *frame), span)) continue;
        if (!addTiles(candidates, *renderer, view, motion, *frame, grid, span, scale) &&
            renderer->tileLimitReported_.first())
            log().error("sprite renderer " + renderer->object().path() + ": more than " +
                        std::to_string(kMaxTilesPerSprite) + " tiles in view; the rest are not drawn");
    }
    sortBackToFront(candidates);
    for (const Candidate& c : candidates) list.push_back(c.draw);
    return list;
}

namespace {

// "drawMode": "simple" | "tiled" with "size": [w, h]; anything broken is logged and draws simple.
void readDrawMode(SpriteRenderer& renderer, const FieldReader& fields) {
    renderer.setSimple();
    const std::string mode = fields.string("drawMode", "simple");
    if (mode == "simple") return;
    if (mode != "tiled") {
        fields.error("field 'drawMode' must be \"simple\" or \"tiled\", not '" + mode + "'; drawn simple");
        return;
    }
    const nlohmann::json* size = fields.raw("size");
    if (!size) {
        fields.error("a tiled sprite needs \"size\": [w, h]; drawn simple");
        return;
    }
    auto isSize = [](const nlohmann::json& v) {
        return v.is_number() && !refuseQuantity(v.get<double>(), Quantity::Size);
    };
    if (!size->is_array() || size->size() != 2 || !isSize((*size)[0]) || !isSize((*size)[1])) {
        fields.error("field 'size' must be [w, h] with both above 0 and at most 1e4; drawn simple");
        return;
    }
    renderer.setTiled({(*size)[0].get<float>(), (*size)[1].get<float>()});
}

}  // namespace

void registerSpriteComponents(ComponentRegistry& registry) {
    registry.add<SpriteRenderer>("SpriteRenderer", [](SpriteRenderer& renderer, const FieldReader& fields) {
        if (fields.has("sprite")) {
            const std::string name = fields.string("sprite");
            if (!name.empty() && !renderer.setSprite(name)) fields.error("sprite '" + name + "' not found");
        }
        renderer.setColor(fields.color("color", renderer.color()));
        renderer.setOrder(fields.integer("order", renderer.order()));
        renderer.setFlipX(fields.boolean("flipX", renderer.flipX()));
        renderer.setFlipY(fields.boolean("flipY", renderer.flipY()));
        if (fields.has("drawMode")) readDrawMode(renderer, fields);
    });
}

}  // namespace engine
