/*
 * Draws pictures in software from distance functions and writes them as PNG files. A Shape gives a
 * point's distance to an edge, negative inside, and combinators wrap shapes in further closures; a
 * Paint gives a point's colour. Canvas::fill samples both at pixel centres and composites onto
 * float pixels, so later fills lie on top, and mask then scales the alpha of what is already
 * there. savePng goes through bytes(), where the floats become 8-bit RGBA. Row 0 is the top, so y
 * grows downward and increasing angles turn clockwise.
 */
#include "content/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <SDL.h>
#include <SDL_image.h>

namespace engine::content {

namespace {

constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Projects p onto the line and clamps t to the ends. From (0,0) to (10,0), the point (13,4) gets t
// = 1.3, clamped to 1, leaving (3,4) and a distance of 5. A zero-length segment uses t = 0, which
// avoids 0/0 and measures to a.
float segmentDistance(Point p, Point a, Point b) {
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float wx = p.x - a.x, wy = p.y - a.y;
    const float len2 = ex * ex + ey * ey;
    const float t = len2 > 0 ? clamp01((wx * ex + wy * ey) / len2) : 0.0f;
    const float dx = wx - ex * t, dy = wy - ey * t;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

Rgba Rgba::hex(uint32_t rgb, float a) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, a};
}

// t is not clamped here, so values outside 0 to 1 extrapolate; the gradient paints clamp before
// calling.
Rgba Rgba::mix(const Rgba& o, float t) const {
    return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
}

// The sign of t picks white or black and its size says how far to go: 0.8 shaded by -0.25 becomes
// 0.6. The target carries the same alpha, so opacity does not change.
Rgba Rgba::shade(float t) const {
    const Rgba target = t > 0 ? Rgba{1, 1, 1, a} : Rgba{0, 0, 0, a};
    return mix(target, std::fabs(t));
}

// c is the spread between the largest and smallest channel, x the middle channel's share, and m
// lifts all three to reach v. Hue 30 with s = v = 1 gives c = 1, x = 0.5, m = 0, hence (1, 0.5,
// 0).
Rgba hsv(float hue, float s, float v, float alpha) {
    hue = std::fmod(hue, 360.0f);
    // fmod keeps the sign of its argument, so -30 has to be lifted to 330 before the sector tests.
    if (hue < 0) hue += 360.0f;
    const float c = v * s;
    const float x = c * (1 - std::fabs(std::fmod(hue / 60.0f, 2.0f) - 1));
    const float m = v - c;
    float r = 0, g = 0, b = 0;
    if (hue < 60) {
        r = c, g = x;
    } else if (hue < 120) {
        r = x, g = c;
    } else if (hue < 180) {
        g = c, b = x;
    } else if (hue < 240) {
        g = x, b = c;
    } else if (hue < 300) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    return {r + m, g + m, b + m, alpha};
}

Shape circle(float cx, float cy, float radius) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

// The sign is exact but the distance is approximate. With radii 20 and 10, a point 30 right of the
// centre yields 5 rather than 10, so soft edges come out wider along the long axis. Both radii
// must be non-zero.
Shape ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) {
        const float nx = (x - cx) / rx, ny = (y - cy) / ry;
        return (std::sqrt(nx * nx + ny * ny) - 1) * std::min(rx, ry);
    };
}

Shape roundRect(float cx, float cy, float hw, float hh, float radius) {
    // A radius beyond the half extents would make the inner box negative, so it is capped; the
    // extreme case is a pill or a circle.
    radius = std::min({radius, hw, hh});
    return [=](float x, float y) {
        const float qx = std::fabs(x - cx) - (hw - radius);
        const float qy = std::fabs(y - cy) - (hh - radius);
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Shape capsule(Point a, Point b, float radius) {
    return [=](float x, float y) { return segmentDistance({x, y}, a, b) - radius; };
}

Shape polygon(std::vector<Point> v) {
    return [v = std::move(v)](float x, float y) {
        const size_t n = v.size();
        float best = 1e30f;
        bool inside = false;
        // j trails i and starts at the last vertex, which closes the outline. With no vertices the
        // loop never runs and the huge distance leaves nothing covered.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            best = std::min(best, segmentDistance({x, y}, v[i], v[j]));
            // Even-odd test: each edge crossed to the right of the point flips inside. Differing
            // comparisons also mean the two y values differ, so the division below cannot be by
            // zero.
            const bool crosses = (v[i].y > y) != (v[j].y > y);
            if (crosses && x < (v[j].x - v[i].x) * (y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
                inside = !inside;
        }
        return inside ? -best : best;
    };
}

Shape regularPolygon(float cx, float cy, float radius, int sides, float startDegrees) {
    std::vector<Point> points;
    for (int i = 0; i < sides; ++i) {
        const float a =
            (startDegrees + 360.0f * static_cast<float>(i) / static_cast<float>(sides)) * kDegrees;
        points.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return polygon(std::move(points));
}

Shape star(float cx, float cy, float outer, float inner, int tips, float startDegrees) {
    std::vector<Point> points;
    for (int i = 0; i < tips * 2; ++i) {
        const float r = i % 2 == 0 ? outer : inner;
        // Outer and inner points alternate at half the tip spacing: 5 tips make 10 points, 36
        // degrees apart.
        const float a = (startDegrees + 180.0f * static_cast<float>(i) / static_cast<float>(tips)) * kDegrees;
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return polygon(std::move(points));
}

Shape polyline(const std::vector<Point>& points, float radius) {
    return [points, radius](float x, float y) {
        float best = 1e30f;
        // A single point has no segment to measure, so it becomes a disc.
        if (points.size() == 1) return std::hypot(x - points[0].x, y - points[0].y) - radius;
        for (size_t i = 0; i + 1 < points.size(); ++i)
            best = std::min(best, segmentDistance({x, y}, points[i], points[i + 1]));
        return best - radius;
    };
}

Shape arc(float cx, float cy, float radius, float from, float to, float thickness) {
    std::vector<Point> points;
    // About one segment per 6 degrees and at least 4: a 90 degree arc gets 15. fabs lets an arc
    // run backwards from a larger angle to a smaller one.
    const int steps = std::max(4, static_cast<int>(std::fabs(to - from) / 6.0f));
    for (int i = 0; i <= steps; ++i) {
        const float a = (from + (to - from) * static_cast<float>(i) / static_cast<float>(steps)) * kDegrees;
        points.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return polyline(points, thickness);
}

// thickness extends to both sides of the edge, so the line is twice that wide.
Shape outline(Shape shape, float thickness) {
    return [=](float x, float y) { return std::fabs(shape(x, y)) - thickness; };
}

Shape grow(Shape shape, float by) {
    return [=](float x, float y) { return shape(x, y) - by; };
}

Shape offset(Shape shape, float dx, float dy) {
    return [=](float x, float y) { return shape(x - dx, y - dy); };
}

Shape unite(Shape a, Shape b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

// Negating b swaps its inside and outside, so the maximum keeps points in a that are not in b.
Shape subtract(Shape a, Shape b) {
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Shape intersect(Shape a, Shape b) {
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

Paint solid(Rgba colour) {
    return [=](float, float) { return colour; };
}

// y0 and y1 must differ because their difference is the divisor. Beyond them the end colours
// continue.
Paint vertical(Rgba top, Rgba bottom, float y0, float y1) {
    return [=](float, float y) { return top.mix(bottom, clamp01((y - y0) / (y1 - y0))); };
}

Paint radial(Rgba centre, Rgba edge, float cx, float cy, float radius) {
    return [=](float x, float y) { return centre.mix(edge, clamp01(std::hypot(x - cx, y - cy) / radius)); };
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, Rgba{0, 0, 0, 0}) {}

void Canvas::fill(const Shape& shape, const Paint& paint, float softness) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // softness is the width of the ramp centred on the edge and must be positive. At
            // softness 1, distances -0.5, 0 and 0.5 give coverage 1, 0.5 and 0.
            const float coverage = clamp01(0.5f - shape(px, py) / softness);
            if (coverage <= 0) continue;
            const Rgba src = paint(px, py);
            const float sa = src.a * coverage;
            if (sa <= 0) continue;
            Rgba& dst = pixels_[static_cast<size_t>(y) * width_ + x];
            // Source-over with non-premultiplied colour, hence the division by outA, which is
            // above zero because sa is. White at alpha 0.5 over opaque black gives da = 0.5, outA
            // = 1 and mid grey.
            const float da = dst.a * (1 - sa);
            const float outA = sa + da;
            dst.r = (src.r * sa + dst.r * da) / outA;
            dst.g = (src.g * sa + dst.g * da) / outA;
            dst.b = (src.b * sa + dst.b * da) / outA;
            dst.a = outA;
        }
    }
}

// Only alpha is scaled, and the clamp means a mask can never make a pixel more opaque.
void Canvas::mask(const std::function<float(float, float)>& keep) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            pixels_[static_cast<size_t>(y) * width_ + x].a *=
                clamp01(keep(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
}

std::vector<uint8_t> Canvas::bytes() const {
    auto toByte = [](float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); };
    std::vector<uint8_t> out(pixels_.size() * 4);
    for (size_t i = 0; i < pixels_.size(); ++i) {
        const Rgba& p = pixels_[i];
        out[i * 4 + 0] = toByte(p.r);
        out[i * 4 + 1] = toByte(p.g);
        out[i * 4 + 2] = toByte(p.b);
        out[i * 4 + 3] = toByte(p.a);
    }
    // Bleed colour into the invisible pixels next to visible ones.
    std::vector<uint8_t> bled = out;
    // Filtering a scaled texture blends in the colour of transparent neighbours, which would
    // fringe the edges. Reading from out while writing to bled limits the spread to one pixel;
    // alpha stays 0.
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
            if (out[i + 3] != 0) continue;
            bled[i] = bled[i + 1] = bled[i + 2] = 0;
            bool found = false;
            // The first visible neighbour in row order wins; colours are not averaged.
            for (int dy = -1; dy <= 1 && !found; ++dy) {
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
                    const size_t j = (static_cast<size_t>(ny) * width_ + nx) * 4;
                    if (out[j + 3] == 0) continue;
                    bled[i] = out[j], bled[i + 1] = out[j + 1], bled[i + 2] = out[j + 2];
                    found = true;
                }
            }
        }
    }
    return bled;
}

bool savePng(const Canvas& canvas, const std::filesystem::path& file, std::string& why) {
    // The surface borrows this buffer instead of copying it, so the vector must outlive the
    // surface.
    std::vector<uint8_t> pixels = canvas.bytes();
    // RGBA32 names a byte order, not a packed integer, so it matches bytes() on either endianness.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), canvas.width(), canvas.height(),
                                                              32, canvas.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        why = SDL_GetError();
        return false;
    }
    const bool ok = IMG_SavePNG(surface, file.string().c_str()) == 0;
    if (!ok) why = IMG_GetError();
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace engine::content
