#include "engine/sprite_renderer.hpp"

#include <algorithm>
#include <cmath>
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

}  // namespace

const std::vector<SpriteDraw>& spriteDrawList(Engine& engine, const Camera& camera, float aspect) {
    // Both lists keep their storage from call to call, so drawing a frame allocates nothing once they have
    // grown to the scene's size (a burst of particles included).
    thread_local std::vector<Candidate> candidates;
    thread_local std::vector<SpriteDraw> list;
    candidates.clear();
    list.clear();
    const Vec2 half = camera.halfExtents(aspect);
    // Moving objects, the camera among them, are drawn between their physics states.
    const DrawnMotion& motion = engine.motion();
    const Vec3 cameraPosition = motion.drawnPosition(camera.object());
    const Quat toCamera = camera.transform().rotation().inverse();
    const float cameraAngle = camera.transform().eulerZ();
    // Camera-local offsets, flat on the screen plane.
    const auto seen = [&](Vec3 world) {
        const Vec3 offset = world - cameraPosition;
        return toCamera.rotate({offset.x, offset.y, 0});
    };

    for (SpriteRenderer* renderer : engine.scene().spriteRenderers()) {
        if (!renderer || !renderer->sprite() || !renderer->isActiveAndEnabled()) continue;
        const Sprite& sprite = *renderer->sprite();
        const Transform& t = renderer->transform();
        const Vec3 scale = t.lossyScale();
        // Sizes in the object's frame before its scale: a whole tile, and the area the tiles cover (a simple
        // sprite is an area of one whole tile).
        const Vec2 tile = sprite.worldSize();
        const bool tiled = renderer->drawMode() == SpriteRenderer::DrawMode::Tiled;
        const Vec2 area = tiled ? renderer->tiledSize_ : tile;
        if (tile.x * scale.x == 0 || tile.y * scale.y == 0) continue;

        // The object's frame as the camera sees it: local (x, y) lands at o + ex * x + ey * y.
        const Vec3 origin = t.transformPoint({0, 0, 0});
        const Vec3 unmoved = seen(origin);
        const Vec3 o = seen(origin + motion.drawnOffset(renderer->object()));
        const Vec3 ex = seen(t.transformPoint({1, 0, 0})) - unmoved;
        const Vec3 ey = seen(t.transformPoint({0, 1, 0})) - unmoved;
        const float det = ex.x * ey.y - ey.x * ex.y;
        if (det == 0 || !std::isfinite(det)) continue;

        // The view's corners in the object's frame bound the tiles worth a look.
        float lx0 = INFINITY, lx1 = -INFINITY, ly0 = INFINITY, ly1 = -INFINITY;
        for (const float sx : {-1.0f, 1.0f}) {
            for (const float sy : {-1.0f, 1.0f}) {
                const float px = sx * half.x - o.x, py = sy * half.y - o.y;
                const float lx = (px * ey.y - py * ey.x) / det, ly = (py * ex.x - px * ex.y) / det;
                lx0 = std::min(lx0, lx), lx1 = std::max(lx1, lx);
                ly0 = std::min(ly0, ly), ly1 = std::max(ly1, ly);
            }
        }
        // The area sits on the sprite's pivot; tiles run from its bottom-left corner. A flip mirrors the area
        // about its centre, so lay the tiles out unflipped against the mirrored view.
        const float ox = -sprite.pivot.x * area.x, oy = -sprite.pivot.y * area.y;
        const float mx = ox + area.x / 2, my = oy + area.y / 2;
        const bool flipX = renderer->flipX(), flipY = renderer->flipY();
        if (flipX) std::tie(lx0, lx1) = std::pair(2 * mx - lx1, 2 * mx - lx0);
        if (flipY) std::tie(ly0, ly1) = std::pair(2 * my - ly1, 2 * my - ly0);
        const long long nx = tiled ? tileCount(area.x, tile.x) : 1;
        const long long ny = tiled ? tileCount(area.y, tile.y) : 1;
        long long i0, i1, j0, j1;
        if (!tileRange(lx0, lx1, ox, tile.x, nx, i0, i1) || !tileRange(ly0, ly1, oy, tile.y, ny, j0, j1))
            continue;

        SpriteDraw draw;
        draw.renderer = renderer;
        draw.sprite = &sprite;
        float angle = t.eulerZ() - cameraAngle;
        if (angle < 0) angle += 360;
        draw.rotation = angle;
        draw.color = renderer->color();
        draw.flipX = flipX != (scale.x < 0);
        draw.flipY = flipY != (scale.y < 0);
        const float z = t.position().z;
        int made = 0;
        bool full = false;
        for (long long j = j0; j <= j1 && !full; ++j) {
            const float y0 = oy + static_cast<float>(j) * tile.y;
            const float y1 = j == ny - 1 ? oy + area.y : y0 + tile.y;
            for (long long i = i0; i <= i1; ++i) {
                const float x0 = ox + static_cast<float>(i) * tile.x;
                const float x1 = i == nx - 1 ? ox + area.x : x0 + tile.x;
                float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
                if (flipX) cx = 2 * mx - cx;
                if (flipY) cy = 2 * my - cy;
                const Vec3 centre = o + ex * cx + ey * cy;
                const Vec2 size{std::abs((x1 - x0) * scale.x), std::abs((y1 - y0) * scale.y)};
                // Skip what lies wholly outside the view (the quad fits in a circle around its centre).
                const float radius = 0.5f * std::hypot(size.x, size.y);
                if (std::abs(centre.x) > half.x + radius || std::abs(centre.y) > half.y + radius) continue;
                if (made == kMaxTilesPerSprite) {
                    if (renderer->tileLimitReported_.first())
                        log().error("sprite renderer " + renderer->object().path() + ": more than " +
                                    std::to_string(kMaxTilesPerSprite) +
                                    " tiles in view; the rest are not drawn");
                    full = true;
                    break;
                }
                ++made;
                draw.centre = {0.5f + centre.x / (2 * half.x), 0.5f + centre.y / (2 * half.y)};
                const Vec2 stretch = renderer->drawScale();
                draw.size = {size.x * stretch.x / (2 * half.x), size.y * stretch.y / (2 * half.y)};
                draw.sourceMax = {std::min(1.0f, (x1 - x0) / tile.x), std::min(1.0f, (y1 - y0) / tile.y)};
                candidates.push_back({draw, renderer->order(), z, candidates.size()});
            }
        }
    }
    // A plain sort with the sequence as the last key: stable without the temporary buffer of
    // std::stable_sort.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z < b.z;
        return a.sequence < b.sequence;
    });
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
