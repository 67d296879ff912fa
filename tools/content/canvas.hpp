#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine::content {

/// A colour with straight (not premultiplied) alpha, each channel 0..1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;

    /// From 0xRRGGBB, with alpha `a`.
    static Rgba hex(uint32_t rgb, float a = 1);
    Rgba withAlpha(float alpha) const { return {r, g, b, alpha}; }
    /// This colour moved toward `other` by `t` (0 keeps it, 1 gives `other`), alpha included.
    Rgba mix(const Rgba& other, float t) const;
    /// Lighter (t > 0, toward white) or darker (t < 0, toward black).
    Rgba shade(float t) const;
};

/// Colour from hue (degrees), saturation and value, each of the latter 0..1.
Rgba hsv(float hueDegrees, float saturation, float value, float alpha = 1);

/// A shape as a signed distance in pixels: negative inside, positive outside, zero on the edge.
using Shape = std::function<float(float x, float y)>;
/// A paint: the colour at a pixel.
using Paint = std::function<Rgba(float x, float y)>;

struct Point {
    float x = 0, y = 0;
};

// Shapes, in pixel coordinates with y pointing down.
Shape circle(float cx, float cy, float radius);
Shape ellipse(float cx, float cy, float rx, float ry);
/// A rectangle of half-size hw × hh around (cx, cy) with corners rounded by `radius`.
Shape roundRect(float cx, float cy, float hw, float hh, float radius);
/// A stroke from a to b, `radius` thick on each side, with round ends.
Shape capsule(Point a, Point b, float radius);
/// A closed polygon (any winding, may be concave).
Shape polygon(std::vector<Point> points);
/// A regular polygon with `sides` corners at `radius`, the first corner at `startDegrees` (0 = right, 90 =
/// down).
Shape regularPolygon(float cx, float cy, float radius, int sides, float startDegrees);
/// A star with `points` tips between the two radii.
Shape star(float cx, float cy, float outer, float inner, int points, float startDegrees);
/// A round-capped stroke along a circular arc from `fromDegrees` to `toDegrees` (clockwise on screen).
Shape arc(float cx, float cy, float radius, float fromDegrees, float toDegrees, float thickness);
/// A stroke through the points in order, round joins and ends.
Shape polyline(const std::vector<Point>& points, float radius);
/// The edge band of `shape`, `thickness` wide on each side.
Shape outline(Shape shape, float thickness);
Shape grow(Shape shape, float by);
Shape offset(Shape shape, float dx, float dy);
Shape unite(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape intersect(Shape a, Shape b);

Paint solid(Rgba colour);
/// From `top` at y0 to `bottom` at y1.
Paint vertical(Rgba top, Rgba bottom, float y0, float y1);
Paint radial(Rgba centre, Rgba edge, float cx, float cy, float radius);

/// An RGBA picture drawn by filling shapes over each other, anti-aliased by their distance fields.
class Canvas {
  public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    /// Paints `shape` over what is there (softness widens the anti-aliased edge, in pixels).
    void fill(const Shape& shape, const Paint& paint, float softness = 1);
    void fill(const Shape& shape, Rgba colour, float softness = 1) { fill(shape, solid(colour), softness); }
    /// Multiplies the alpha of everything drawn so far by `keep(x, y)`.
    void mask(const std::function<float(float, float)>& keep);
    Rgba at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    /// 8-bit RGBA, rows from the top. Fully transparent pixels take the colour of a visible neighbour so
    /// that filtered scaling shows no dark fringe.
    std::vector<uint8_t> bytes() const;

  private:
    int width_;
    int height_;
    std::vector<Rgba> pixels_;  // straight alpha
};

/// Writes `canvas` as a PNG file; false with the reason in `why`.
bool savePng(const Canvas& canvas, const std::filesystem::path& file, std::string& why);

}  // namespace engine::content
