/*
 * Draws the game's sprites and application icons from code and writes them out as PNG files. A
 * picture is built from shapes, functions of a pixel position that are negative inside the shape,
 * which are combined, shifted or grown and then filled with a colour or gradient on a canvas whose
 * y axis points down. Later fills cover earlier ones, so shadows and dark edges come before the
 * faces they belong to. The catalogue ties a sprite's name to its size, its scale and its drawing
 * function; lookup, rendering, the settings text and the export all read that one table. The
 * export writes sprites, then settings, then icons, and stops at the first failure.
 */
#include "content/art.hpp"

#include <cmath>
#include <fstream>
#include <numbers>
#include <ostream>

#include <nlohmann/json.hpp>

namespace engine::content {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The dark colour of the edges, pupils and mouths, shared so that the pictures look like one set.
const Rgba kInk = Rgba::hex(0x2E3440);
const Rgba kWhite = Rgba::hex(0xFFFFFF);
// Mostly transparent, so whatever lies under a shadow still shows through it.
const Rgba kShadow = Rgba::hex(0x1E2430, 0.22f);
const Rgba kGold = Rgba::hex(0xFFC83D);
const Rgba kRed = Rgba::hex(0xE5484D);

// Fills `shape` with a dark edge `edge` pixels wide around it.
void inked(Canvas& c, const Shape& shape, const Paint& paint, float edge) {
    // The larger ink silhouette goes down first and the shape then covers its middle, leaving a
    // ring. The edge therefore lies outside the shape: a circle of radius 20 with an edge of 2
    // takes up a radius of 22.
    c.fill(grow(shape, edge), kInk);
    c.fill(shape, paint);
}
void inked(Canvas& c, const Shape& shape, Rgba colour, float edge) {
    inked(c, shape, solid(colour), edge);
}

// A paint that is `colour`, a little lighter at the top of the band y0..y1.
Paint lit(Rgba colour, float y0, float y1) {
    // The band is given in canvas pixels, not relative to the shape, so callers pass the top and
    // bottom of what they are about to fill.
    return vertical(colour.shade(0.25f), colour, y0, y1);
}

// Everything above the line y = `edge` (on screen).
Shape above(float edge) {
    // With y pointing down, a point at y = 20 and an edge at 30 give -10, which counts as inside.
    return [=](float, float y) { return y - edge; };
}

// ---- Tiles ----

// A square tile: a darker rim and a lighter face, lit from the top.
void tile(Canvas& c, Rgba face, Rgba rim, float radius = 8) {
    // Half the width serves for both directions, so the canvas has to be square.
    const float h = static_cast<float>(c.width()) / 2;
    c.fill(roundRect(h, h, h, h, radius), rim);
    // On a 64-pixel tile the face covers x from 3.5 to 60.5 and y from 3.5 to 57.5. The rim is
    // thus 3.5 pixels wide at the top and sides but 6.5 at the bottom, which makes the tile look
    // raised.
    c.fill(roundRect(h, h - 1.5f, h - 3.5f, h - 5, radius - 2), lit(face, 0, 2 * h));
}

void drawGround(Canvas& c) {
    tile(c, Rgba::hex(0xF7F3EA), Rgba::hex(0xDCD4C4), 5);
    // A few soft pebbles so a long path does not look like one flat strip.
    const Rgba speck = Rgba::hex(0xE4DCCC);
    c.fill(circle(18, 20, 2.2f), speck);
    c.fill(circle(44, 14, 1.6f), speck);
    c.fill(circle(40, 44, 2.6f), speck);
    c.fill(circle(16, 46, 1.4f), speck);
}

// The corner points are offsets from the centre, multiplied by `s`, so the tiles (scale 1) and the
// application icon share one arrow. Growing the polygon afterwards rounds its corners, and that
// margin scales with `s` too.
Shape upArrow(float cx, float cy, float s) {
    auto p = [&](float x, float y) { return Point{cx + x * s, cy + y * s}; };
    return grow(polygon({p(0, -19), p(17, -1), p(7, -1), p(7, 18), p(-7, 18), p(-7, -1), p(-17, -1)}),
                2.5f * s);
}

// The unlit arrow: a deep blue tile with a soft light arrow, dark enough that the lit one stands out by
// its brightness alone (in greyscale, or to an eye that does not tell blue from green).
void drawArrowTile(Canvas& c) {
    tile(c, Rgba::hex(0x1A3478), Rgba::hex(0x10244F));
    // The shadow is the same arrow 2.5 pixels lower; the arrow painted next leaves just its lower
    // fringe visible.
    c.fill(offset(upArrow(32, 31, 1), 0, 2.5f), kShadow);
    c.fill(upArrow(32, 31, 1), Rgba::hex(0x5E7CC0));
}

// The lit tile (arrow and jump alike): a bright mint face inside a white rim, the arrow in dark ink.
void drawLitArrowTile(Canvas& c) {
    tile(c, Rgba::hex(0xD6FFE0), kWhite);
    // A thin green ring between the white rim and the mint face keeps the two light colours apart.
    c.fill(outline(roundRect(32, 32, 29.5f, 29.5f, 7), 1.5f), Rgba::hex(0x2FB45A));
    c.fill(upArrow(32, 31, 1), Rgba::hex(0x145A2E));
}

void drawJumpTile(Canvas& c) {
    tile(c, Rgba::hex(0x7A3A08), Rgba::hex(0x4A2204));
    // Two chevrons 16 pixels apart, one above the other. For y = 26 the tip is at 18 and the arms
    // end at 32.
    for (float y : {26.0f, 42.0f}) {
        const std::vector<Point> chevron{{18, y + 6}, {32, y - 8}, {46, y + 6}};
        c.fill(offset(polyline(chevron, 4.5f), 0, 2.5f), kShadow);
        c.fill(polyline(chevron, 4.5f), Rgba::hex(0xD88A40));
    }
}

// The facets are flat polygons laid over the full gem from large to small, so their order matters:
// the light upper band, the darker lower middle, then the brightest patch at the top.
void drawDiamond(Canvas& c, float cx, float cy, float s) {
    auto p = [&](float x, float y) { return Point{cx + x * s, cy + y * s}; };
    const Shape gem = polygon({p(-11, -13), p(11, -13), p(21, -3), p(0, 19), p(-21, -3)});
    c.fill(offset(gem, 0, 2.5f * s), kShadow);
    // The rim is a dark blue rather than the usual ink, and its width scales with the gem.
    c.fill(grow(gem, 1.8f * s), Rgba::hex(0x1479A8));
    c.fill(gem, Rgba::hex(0x3ECDF2));
    c.fill(polygon({p(-11, -13), p(11, -13), p(21, -3), p(-21, -3)}), Rgba::hex(0x9CEBFF));
    c.fill(polygon({p(-9, -3), p(9, -3), p(0, 19)}), Rgba::hex(0x25B2E0));
    c.fill(polygon({p(-5, -13), p(5, -13), p(9, -3), p(-9, -3)}), Rgba::hex(0xD8F8FF));
    // Four long points with a short inner radius make a sparkle; the angle of -90 turns the first
    // point upward.
    c.fill(star(cx - 12 * s, cy - 11 * s, 5 * s, 1.4f * s, 4, -90), kWhite);
}

void drawHazard(Canvas& c) {
    tile(c, Rgba::hex(0xE5575C), Rgba::hex(0xB02F36));
    // Four spikes in a two by two grid.
    for (float cy : {20.0f, 44.0f}) {
        for (float cx : {20.0f, 44.0f}) {
            const Shape spike = polygon({{cx - 10, cy + 10}, {cx + 10, cy + 10}, {cx, cy - 11}});
            c.fill(offset(spike, 0, 2), kShadow);
            c.fill(spike, Rgba::hex(0xF1F3F7));
            // The right half of the spike is painted over in grey, so the flat triangle reads as a
            // solid lit from the left.
            c.fill(polygon({{cx, cy + 10}, {cx + 10, cy + 10}, {cx, cy - 11}}), Rgba::hex(0xB9C0CC));
        }
    }
}

// Starts from the ground tile, so the marker fits into the path without a visible seam in style.
void drawStart(Canvas& c) {
    drawGround(c);
    c.fill(circle(32, 32, 20), Rgba::hex(0x3CC46B));
    c.fill(circle(32, 31, 17), Rgba::hex(0x5DDB88));
    // A triangle pointing right, the familiar play sign, with its corners rounded by growing it.
    c.fill(grow(polygon({{27, 22}, {41, 31}, {27, 40}}), 2), kWhite);
}

void drawFinish(Canvas& c) {
    const Shape body = roundRect(32, 32, 32, 32, 6);
    c.fill(body, kInk);
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            if ((row + col) % 2 == 0) {
                // Eight squares of 7 pixels fill 56 of the 64, leaving a margin of 4 on each side.
                // The value is a square's centre: column 0 gives 7.5 and column 7 gives 56.5. The
                // dark squares are the ink showing through.
                const float x = 4 + 7.0f * static_cast<float>(col) + 3.5f,
                            y = 4 + 7.0f * static_cast<float>(row) + 3.5f;
                c.fill(roundRect(x, y, 3.5f, 3.5f, 0.5f), kWhite);
            }
}

void drawColorTile(Canvas& c) {
    // Light greys only, so a tint shows as that colour with a little relief.
    tile(c, kWhite, Rgba::hex(0xD8D8D8));
    c.fill(outline(circle(32, 31, 15), 2.5f), Rgba::hex(0xE2E2E2));
    // The star differs from the face by a small step in brightness, enough to be seen once the
    // sprite is tinted.
    c.fill(star(32, 31, 9, 4, 5, -90), Rgba::hex(0xEDEDED));
}

void drawDeathMarker(Canvas& c) {
    const Shape cross = unite(capsule({16, 16}, {48, 48}, 6), capsule({48, 16}, {16, 48}, 6));
    c.fill(offset(cross, 0, 3), kShadow);
    // A white border instead of an ink one sets the red cross off against dark tiles as well.
    c.fill(grow(cross, 3.5f), kWhite);
    c.fill(cross, lit(kRed, 10, 54));
}

void drawStop(Canvas& c) {
    drawGround(c);
    // Eight corners turned by 22.5 degrees give the octagon a flat edge at the top instead of a
    // corner.
    const Shape sign = regularPolygon(32, 32, 21, 8, 22.5f);
    c.fill(offset(sign, 0, 2), kShadow);
    c.fill(grow(sign, 2), kWhite);
    c.fill(sign, lit(kRed, 10, 54));
    c.fill(roundRect(32, 32, 12, 3.5f, 2), kWhite);
}

// ---- Characters ----

enum class Body { Round, Square, Egg, Wide, Pear };
enum class Eyes { Dots, Big, Happy, Cyclops, Cross };
// CatEars, Horns and BunnyEars are painted behind the body by drawEarsBehind; the other kinds,
// apart from None, are painted over it by drawHat. A new kind needs a branch in one of the two or
// it stays invisible.
enum class Hat {
    None,
    Cap,
    TopHat,
    Crown,
    Bow,
    Antenna,
    CatEars,
    Horns,
    Sprout,
    Party,
    Headband,
    BunnyEars,
    Tuft
};

// What sets one runner apart from another. Colours are 0xRRGGBB, and sizes are left out because
// the drawing code derives them from the body radius.
struct Look {
    uint32_t body;
    Body shape;
    Eyes eyes;
    Hat hat;
    // Colours the hat or horns, the inside of the ears and the iris of a single eye, depending on
    // the other choices.
    uint32_t accent;
    // A beak takes the place of the smiling mouth.
    bool beak;
    bool cheeks;
};

// Twenty runners; no two share body, eyes and hat, and neighbours differ in colour.
const Look kLooks[20] = {
    {0xF25F5C, Body::Round, Eyes::Big, Hat::Tuft, 0xFFB347, true, false},
    {0x4F8EF7, Body::Square, Eyes::Dots, Hat::Cap, 0xF25F5C, false, true},
    {0xFFD23F, Body::Round, Eyes::Big, Hat::Crown, 0xE5484D, false, true},
    {0x5BC85B, Body::Egg, Eyes::Happy, Hat::Sprout, 0x2E9E4F, false, true},
    {0x9B6DFF, Body::Round, Eyes::Cyclops, Hat::Antenna, 0xFFD23F, false, false},
    {0xFF8C42, Body::Square, Eyes::Cross, Hat::Headband, 0xE5484D, false, false},
    {0xFF8FB1, Body::Round, Eyes::Big, Hat::Bow, 0xE5487A, false, true},
    {0x2EC4B6, Body::Wide, Eyes::Dots, Hat::TopHat, 0x3B3F4A, false, false},
    {0xA0A8B8, Body::Round, Eyes::Big, Hat::CatEars, 0xFF8FB1, false, true},
    {0xB07A4F, Body::Egg, Eyes::Dots, Hat::BunnyEars, 0xF7D6C0, false, true},
    {0x3A4E9C, Body::Square, Eyes::Big, Hat::Horns, 0xF3EFE6, false, false},
    {0xB5E655, Body::Pear, Eyes::Cyclops, Hat::Party, 0xFF5FA2, false, false},
    {0xF5F5F0, Body::Round, Eyes::Dots, Hat::Cap, 0x3CC46B, true, false},
    {0x3B3F4A, Body::Round, Eyes::Big, Hat::CatEars, 0xFFD23F, false, false},
    {0x7FD1FF, Body::Wide, Eyes::Happy, Hat::Crown, 0x9B6DFF, false, true},
    {0xD94FD1, Body::Egg, Eyes::Cross, Hat::Antenna, 0x7FD1FF, false, false},
    {0x9BF2C8, Body::Square, Eyes::Big, Hat::Bow, 0x4F8EF7, false, true},
    {0xB8323A, Body::Pear, Eyes::Dots, Hat::Horns, 0xFFD23F, false, false},
    {0xF7B32B, Body::Round, Eyes::Cyclops, Hat::TopHat, 0x9B6DFF, false, false},
    {0x6C5CE7, Body::Wide, Eyes::Big, Hat::Party, 0xFFD23F, true, true},
};

// The sizes are fractions of `r`, so a runner keeps its proportions in any picture. bodyTop
// repeats the vertical figures used here, and the two have to change together.
Shape bodyShape(Body b, float cx, float cy, float r) {
    switch (b) {
        case Body::Square:
            return roundRect(cx, cy, r * 0.92f, r * 0.88f, r * 0.45f);
        case Body::Egg:
            return ellipse(cx, cy, r * 0.88f, r);
        case Body::Wide:
            return ellipse(cx, cy + r * 0.1f, r * 1.08f, r * 0.8f);
        case Body::Pear:
            // A triangle pointing up, grown by a fifth of the radius or so to become a soft pear.
            // It is moved down because a triangle reaches further up from its centre than down.
            return grow(regularPolygon(cx, cy + r * 0.18f, r * 0.85f, 3, -90), r * 0.22f);
        case Body::Round:
            break;
    }
    // Round leaves the switch and ends here, so the function returns a shape on every path.
    return circle(cx, cy, r);
}

// The highest y of the shape made by bodyShape, from which hats and ears are placed. For Wide, the
// centre is 0.1 r lower and the half height is 0.8 r, which leaves 0.7 r above cy. A mismatch
// would make hats float or sink.
float bodyTop(Body b, float cy, float r) {
    switch (b) {
        case Body::Square:
            return cy - r * 0.88f;
        case Body::Wide:
            return cy - r * 0.7f;
        case Body::Pear:
            return cy + r * 0.18f - r * 0.85f - r * 0.22f;
        default:
            return cy - r;
    }
}

// Pointed ears or horns standing on the body, drawn behind it.
void drawEarsBehind(Canvas& c, const Look& look, float cx, float top, float r, float edge) {
    const Rgba body = Rgba::hex(look.body), accent = Rgba::hex(look.accent);
    // -1 draws the left ear and +1 the right; multiplying by `side` mirrors the horizontal
    // offsets.
    for (float side : {-1.0f, 1.0f}) {
        const float x = cx + side * r * 0.5f;
        if (look.hat == Hat::CatEars) {
            // The base lies 0.35 r below the top of the body, so the body painted afterwards hides
            // it and the ear seems to grow out of the head.
            const Shape ear = grow(polygon({{x - r * 0.3f, top + r * 0.35f},
                                            {x + r * 0.3f, top + r * 0.35f},
                                            {x + side * r * 0.1f, top - r * 0.38f}}),
                                   r * 0.06f);
            inked(c, ear, body, edge);
            c.fill(polygon({{x - r * 0.14f, top + r * 0.25f},
                            {x + r * 0.14f, top + r * 0.25f},
                            {x + side * r * 0.07f, top - r * 0.18f}}),
                   accent);
        } else if (look.hat == Hat::Horns) {
            const Shape horn = grow(polygon({{x - r * 0.17f, top + r * 0.3f},
                                             {x + r * 0.17f, top + r * 0.3f},
                                             {x + side * r * 0.32f, top - r * 0.42f}}),
                                    r * 0.05f);
            inked(c, horn, lit(accent, top - r * 0.4f, top + r * 0.3f), edge);
        } else if (look.hat == Hat::BunnyEars) {
            // Subtracting the offset moves these ears inward, to 0.38 r from the middle instead of
            // 0.5 r. They rise 0.72 r above the body and reach 0.28 r into it.
            const Shape ear = ellipse(x - side * r * 0.12f, top - r * 0.22f, r * 0.2f, r * 0.5f);
            inked(c, ear, body, edge);
            c.fill(ellipse(x - side * r * 0.12f, top - r * 0.18f, r * 0.09f, r * 0.34f), accent);
        }
    }
}

// Paints what sits in front of the head, measured from `top`, the upper end of the body. The
// body's shape is passed in for the headband, which has to follow its outline.
void drawHat(Canvas& c, const Look& look, const Shape& body, float cx, float cy, float top, float r,
             float edge) {
    const Rgba accent = Rgba::hex(look.accent);
    switch (look.hat) {
        case Hat::Cap: {
            const float base = top + r * 0.32f;
            // The peak sticks out to the right alone, so the cap is seen turned sideways. It is
            // drawn before the dome, which covers its inner end.
            inked(c, capsule({cx, base}, {cx + r * 0.95f, base + r * 0.05f}, r * 0.1f), accent.shade(-0.15f),
                  edge);
            // A disc cut off at the line y = base, which leaves the upper half as a dome.
            inked(c, intersect(circle(cx, base, r * 0.66f), above(base)), lit(accent, top - r * 0.3f, base),
                  edge);
            c.fill(circle(cx, base - r * 0.64f, r * 0.09f), accent.shade(0.4f));
            break;
        }
        case Hat::TopHat: {
            inked(c, roundRect(cx, top + r * 0.08f, r * 0.62f, r * 0.1f, r * 0.08f), accent, edge);
            // The lower end of the tube overlaps the brim painted before it, so no gap or ink line
            // opens between them.
            inked(c, roundRect(cx, top - r * 0.32f, r * 0.38f, r * 0.38f, r * 0.08f),
                  lit(accent, top - r * 0.7f, top), edge);
            c.fill(roundRect(cx, top - r * 0.06f, r * 0.38f, r * 0.09f, 0), kRed);
            break;
        }
        case Hat::Crown: {
            const float b = top + r * 0.18f, h = r * 0.5f;
            const Shape crown = polygon({{cx - r * 0.5f, b},
                                         {cx - r * 0.55f, b - h},
                                         {cx - r * 0.27f, b - h * 0.5f},
                                         {cx, b - h * 1.1f},
                                         {cx + r * 0.27f, b - h * 0.5f},
                                         {cx + r * 0.55f, b - h},
                                         {cx + r * 0.5f, b}});
            // The crown is gold for any runner; the accent colour goes to the jewel. The middle
            // point is a tenth higher than the outer two.
            inked(c, crown, lit(kGold, b - h, b), edge);
            c.fill(circle(cx, b - h * 0.3f, r * 0.08f), accent);
            break;
        }
        case Hat::Bow: {
            const float x = cx + r * 0.45f, y = top + r * 0.12f, s = r * 0.3f;
            // Two triangles share the corner (x, y), and the knot painted next covers the place
            // where they meet.
            const Shape bow = unite(polygon({{x, y}, {x - s, y - s * 0.7f}, {x - s, y + s * 0.7f}}),
                                    polygon({{x, y}, {x + s, y - s * 0.7f}, {x + s, y + s * 0.7f}}));
            inked(c, grow(bow, r * 0.04f), accent, edge);
            inked(c, circle(x, y, s * 0.3f), accent.shade(0.3f), edge * 0.7f);
            break;
        }
        case Hat::Antenna: {
            // The rod is a plain ink stroke without a fill. Half the edge width is added to its
            // radius so that it matches the outlines around it.
            c.fill(capsule({cx, top + r * 0.1f}, {cx + r * 0.22f, top - r * 0.5f}, r * 0.05f + edge * 0.5f),
                   kInk);
            inked(c, circle(cx + r * 0.24f, top - r * 0.55f, r * 0.15f),
                  lit(accent, top - r * 0.7f, top - r * 0.4f), edge);
            break;
        }
        case Hat::Sprout: {
            c.fill(capsule({cx, top + r * 0.05f}, {cx, top - r * 0.3f}, r * 0.05f + edge * 0.4f), kInk);
            for (float side : {-1.0f, 1.0f}) {
                const float lx = cx + side * r * 0.22f, ly = top - r * 0.36f;
                // The overlap of two discs is a pointed leaf. Their centres are about 0.34 r apart
                // and their radii add up to 0.48 r, so a sliver about 0.14 r thick remains.
                const Shape leaf = intersect(circle(lx - side * r * 0.1f, ly + r * 0.14f, r * 0.24f),
                                             circle(lx + side * r * 0.1f, ly - r * 0.14f, r * 0.24f));
                inked(c, leaf, side < 0 ? accent : accent.shade(0.25f), edge * 0.8f);
            }
            break;
        }
        case Hat::Party: {
            const float b = top + r * 0.22f;
            const Shape cone =
                polygon({{cx - r * 0.36f, b}, {cx + r * 0.36f, b}, {cx + r * 0.06f, b - r * 0.85f}});
            inked(c, cone, accent, edge);
            // The outline of a half-plane is a band along its border line, and cutting it with the
            // cone keeps the stripe inside the hat.
            c.fill(intersect(cone, outline(above(b - r * 0.35f), r * 0.07f)), kWhite.withAlpha(0.85f));
            inked(c, circle(cx + r * 0.06f, b - r * 0.88f, r * 0.12f), kWhite, edge * 0.7f);
            break;
        }
        case Hat::Headband: {
            const float y = top + r * 0.32f;
            // The same band, cut with the body this time, so the cloth ends exactly at the body's
            // edge for any shape.
            c.fill(intersect(body, outline(above(y), r * 0.1f)), accent);
            // The two loose ends of the knot, which stand out beyond the body on the right.
            c.fill(capsule({cx + r * 0.8f, y}, {cx + r * 1.05f, y - r * 0.2f}, r * 0.07f), accent);
            c.fill(capsule({cx + r * 0.8f, y}, {cx + r * 1.08f, y + r * 0.12f}, r * 0.07f), accent);
            break;
        }
        case Hat::Tuft: {
            for (int i = -1; i <= 1; ++i) {
                // The three hairs lean at -115, -90 and -65 degrees. With y pointing down, -90 is
                // straight up.
                const float a = (-90.0f + 25.0f * static_cast<float>(i)) * kPi / 180;
                const Point from{cx + static_cast<float>(i) * r * 0.08f, top + r * 0.1f};
                const Point to{from.x + std::cos(a) * r * 0.42f, from.y + std::sin(a) * r * 0.42f};
                inked(c, capsule(from, to, r * 0.08f), Rgba::hex(look.body).shade(-0.15f), edge * 0.7f);
            }
            break;
        }
        // No hat, or ears and horns that are already on the canvas behind the body.
        default:
            break;
    }
    (void)cy;
}

void drawEyes(Canvas& c, const Look& look, float cx, float cy, float r) {
    // The eyes sit slightly above the middle of the body, and the mouth is placed below it.
    const float ey = cy - r * 0.08f;
    const Rgba accent = Rgba::hex(look.accent);
    // Four discs from back to front: ink rim, white, pupil and highlight. The pupil is shifted
    // right and down by fractions of the eye's size, so both eyes look the same way.
    auto bigEye = [&](float x, float size) {
        c.fill(circle(x, ey, size + r * 0.035f), kInk);
        c.fill(circle(x, ey, size), kWhite);
        c.fill(circle(x + size * 0.2f, ey + size * 0.1f, size * 0.55f), kInk);
        c.fill(circle(x + size * 0.35f, ey - size * 0.15f, size * 0.2f), kWhite);
    };
    switch (look.eyes) {
        case Eyes::Dots:
            for (float side : {-1.0f, 1.0f}) {
                c.fill(circle(cx + side * r * 0.34f, ey, r * 0.11f), kInk);
                c.fill(circle(cx + side * r * 0.34f + r * 0.04f, ey - r * 0.04f, r * 0.035f), kWhite);
            }
            break;
        case Eyes::Big:
            for (float side : {-1.0f, 1.0f}) bigEye(cx + side * r * 0.36f, r * 0.21f);
            break;
        case Eyes::Happy:
            // Angles run clockwise on screen, so 200 to 340 degrees is the upper part of a circle:
            // an eye closed in a smile.
            for (float side : {-1.0f, 1.0f})
                c.fill(arc(cx + side * r * 0.34f, ey + r * 0.04f, r * 0.13f, 200, 340, r * 0.05f), kInk);
            break;
        case Eyes::Cyclops: {
            const float size = r * 0.3f;
            c.fill(circle(cx, ey, size + r * 0.04f), kInk);
            c.fill(circle(cx, ey, size), kWhite);
            // The iris takes the accent colour, with a pupil half as wide at the same centre.
            c.fill(circle(cx + size * 0.15f, ey + size * 0.05f, size * 0.6f), accent);
            c.fill(circle(cx + size * 0.15f, ey + size * 0.05f, size * 0.3f), kInk);
            c.fill(circle(cx + size * 0.35f, ey - size * 0.2f, size * 0.14f), kWhite);
            break;
        }
        case Eyes::Cross:
            for (float side : {-1.0f, 1.0f}) {
                const float x = cx + side * r * 0.36f;
                bigEye(x, r * 0.18f);
                // Determined brows, slanting toward the middle.
                c.fill(capsule({x - side * r * 0.2f, ey - r * 0.36f}, {x + side * r * 0.16f, ey - r * 0.27f},
                               r * 0.055f),
                       kInk);
            }
            break;
    }
}

// A runner seen from the front, body radius `r` around (cx, cy); `portrait` leaves out the feet and shadow.
void drawCharacter(Canvas& c, int index, float cx, float cy, float r, bool portrait) {
    // `index` is not checked, so callers keep it within 0 to 19.
    const Look& look = kLooks[index];
    // Small pictures keep a visible outline: on the 16-pixel icon the radius is 3.5 and 8 percent
    // of it would be 0.28, so the floor of 1.5 applies. From a radius of 18.75 the edge grows with
    // the body.
    const float edge = std::max(1.5f, r * 0.08f);
    const Rgba body = Rgba::hex(look.body);
    const float top = bodyTop(look.shape, cy, r);
    // Shadow and feet go down before the body, which then hides the upper part of the feet.
    if (!portrait) {
        c.fill(ellipse(cx, cy + r * 0.98f, r * 0.8f, r * 0.2f), kShadow, 2);
        for (float side : {-1.0f, 1.0f})
            inked(c, ellipse(cx + side * r * 0.4f, cy + r * 0.86f, r * 0.24f, r * 0.15f), body.shade(-0.3f),
                  edge * 0.8f);
    }
    // The order gives the depth: ears behind, then the body, the face on it, and the hat last.
    drawEarsBehind(c, look, cx, top, r, edge);
    const Shape shape = bodyShape(look.shape, cx, cy, r);
    c.fill(grow(shape, edge), kInk);
    c.fill(shape, vertical(body.shade(0.3f), body.shade(-0.08f), cy - r, cy + r));
    // The lighter belly is cut to the body's outline, so it cannot spill over the ink on narrow
    // shapes.
    c.fill(intersect(shape, ellipse(cx, cy + r * 0.55f, r * 0.55f, r * 0.4f)),
           body.shade(0.35f).withAlpha(0.6f), 2);
    drawEyes(c, look, cx, cy, r);
    if (look.cheeks)
        for (float side : {-1.0f, 1.0f})
            c.fill(ellipse(cx + side * r * 0.6f, cy + r * 0.2f, r * 0.15f, r * 0.09f),
                   Rgba::hex(0xFF6F91, 0.55f), 1.5f);
    if (look.beak) {
        const Shape beak = grow(
            polygon(
                {{cx - r * 0.17f, cy + r * 0.13f}, {cx + r * 0.17f, cy + r * 0.13f}, {cx, cy + r * 0.38f}}),
            r * 0.04f);
        inked(c, beak, Rgba::hex(0xFFB347), edge * 0.7f);
    } else {
        // From 25 to 155 degrees is the lower part of a circle, hence a smile.
        c.fill(arc(cx, cy + r * 0.12f, r * 0.16f, 25, 155, r * 0.05f), kInk);
    }
    drawHat(c, look, shape, cx, cy, top, r, edge);
}

// ---- The snail ----

void drawSnail(Canvas& c, float ox, float oy, float s, bool portrait) {
    // The snail is designed on a 64-pixel grid. `ox`, `oy` and `s` place and scale it: the
    // portrait at scale 1.9 spreads the grid over about 122 of its 128 pixels.
    auto p = [&](float x, float y) { return Point{ox + x * s, oy + y * s}; };
    const float edge = 1.6f * s;
    const Rgba skin = Rgba::hex(0xA8DB6E), shell = Rgba::hex(0xF4A259);
    if (!portrait) c.fill(ellipse(ox + 32 * s, oy + 55 * s, 26 * s, 4 * s), kShadow, 2);
    // Eye stalks behind the head.
    for (auto [x, y] : {std::pair{46.0f, 16.0f}, std::pair{54.0f, 18.0f}}) {
        // Both stalks start from the same point at the head. They are painted before the head and
        // foot, which cover that joint.
        c.fill(capsule(p(48, 32), p(x, y), 1.6f * s + edge), kInk);
        c.fill(capsule(p(48, 32), p(x, y), 1.6f * s), skin);
        inked(c, circle(p(x, y).x, p(x, y).y, 3.6f * s), kWhite, edge * 0.8f);
        c.fill(circle(p(x + 0.8f, y + 0.5f).x, p(x + 0.8f, y + 0.5f).y, 1.8f * s), kInk);
    }
    // Foot and head are joined into one shape before inking, so the outline runs around both and
    // no line separates them.
    const Shape foot = unite(capsule(p(10, 50), p(52, 50), 5 * s), circle(p(50, 38).x, p(50, 38).y, 9 * s));
    inked(c, foot, lit(skin, oy + 30 * s, oy + 56 * s), edge);
    c.fill(arc(p(51, 40).x, p(51, 40).y, 3.5f * s, 30, 150, 1.1f * s), kInk);
    const Point centre = p(27, 32);
    const Shape whorl = circle(centre.x, centre.y, 17 * s);
    inked(c, whorl,
          radial(shell.shade(0.35f), shell.shade(-0.1f), centre.x - 5 * s, centre.y - 6 * s, 22 * s), edge);
    // The spiral, drawn as arcs of shrinking radius.
    std::vector<Point> spiral;
    // Two full turns in 61 points while the radius falls from 13 to 2; halfway, after one turn, it
    // is 7.5. With its stroke the line reaches 14.4 from the centre and so stays inside the
    // shell's 17.
    for (int i = 0; i <= 60; ++i) {
        const float t = static_cast<float>(i) / 60;
        const float a = t * 4 * kPi;
        const float rad = (13 - 11 * t) * s;
        spiral.push_back({centre.x + rad * std::cos(a), centre.y + rad * std::sin(a)});
    }
    c.fill(polyline(spiral, 1.4f * s), shell.shade(-0.45f));
}

// ---- UI ----

// A raised flat shape: a light grey lip under a white face; white so the interface can tint it.
void raised(Canvas& c, const std::function<Shape(float lift)>& shape, float lip) {
    // The shape is built twice, first at full size for the lip and then with its lower edge
    // raised. For the button, a lift of 8 moves the centre from 56 to 52 and the half height from
    // 54 to 50: the top stays at 2 while the bottom goes from 110 to 102.
    c.fill(shape(0), Rgba::hex(0xD5D9E0));
    c.fill(shape(lip), kWhite);
}

// A white glyph with a soft drop shadow, for buttons of any colour.
void glyph(Canvas& c, const Shape& shape) {
    c.fill(offset(shape, 0, 3), Rgba::hex(0x1E2430, 0.28f), 2);
    c.fill(shape, kWhite);
}

// Keeps to the left half of the 96-pixel icon, which leaves the right side free for the sound
// waves or the cross.
Shape speaker() {
    return grow(polygon({{20, 39}, {31, 39}, {45, 26}, {45, 70}, {31, 57}, {20, 57}}), 2.5f);
}

Shape chevron(bool right) {
    // The left version mirrors the right one about the middle of the icon, x = 48: 38 becomes 58
    // and 62 becomes 34.
    const float a = right ? 38 : 58, b = right ? 62 : 34;
    return polyline({{a, 24}, {b, 48}, {a, 72}}, 7);
}

Shape retryArrow() {
    // The head is centred at 215 degrees, just past the arc's end at 205, so the stroke runs into
    // the head instead of poking out in front.
    const float cx = 48, cy = 50, r = 23, end = 215 * kPi / 180;
    const Point at{cx + r * std::cos(end), cy + r * std::sin(end)};
    // `along` is the direction of travel on the circle and `out` points away from its centre. The
    // head goes 9 pixels forward, 4 back and 11 to either side, so it follows if `end` is changed.
    const Point along{-std::sin(end), std::cos(end)}, out{std::cos(end), std::sin(end)};
    const Point tip{at.x + along.x * 9, at.y + along.y * 9};
    const Point back{at.x - along.x * 4, at.y - along.y * 4};
    const Shape head = grow(
        polygon(
            {tip, {back.x + out.x * 11, back.y + out.y * 11}, {back.x - out.x * 11, back.y - out.y * 11}}),
        1.5f);
    return unite(arc(cx, cy, r, -40, 205, 5), head);
}

Shape snailGlyph() {
    // A glyph has a single colour, so inner lines have to be gaps: the curl is cut out of the
    // shell.
    const Shape shell = subtract(circle(40, 46, 20), arc(40, 46, 10, 0, 300, 2.5f));
    const Shape foot = unite(capsule({16, 66}, {74, 66}, 6), circle(72, 52, 9));
    const Shape stalks = unite(capsule({72, 48}, {68, 28}, 2.5f), capsule({76, 48}, {82, 30}, 2.5f));
    // The foot loses a strip 3 pixels wide around the shell, which keeps the two parts apart in
    // one colour.
    return unite(unite(subtract(foot, grow(shell, 3)), shell),
                 unite(stalks, unite(circle(68, 27, 4.5f), circle(82, 29, 4.5f))));
}

void drawLock(Canvas& c) {
    c.fill(offset(roundRect(48, 62, 26, 22, 7), 0, 3), kShadow);
    // The upper half of a ring of radius 15. The two legs that follow start at its ends, x = 48 -
    // 15 and 48 + 15, and the body painted later covers where they stop.
    inked(c, arc(48, 42, 15, 180, 360, 5), Rgba::hex(0xC3CAD4), 2);
    c.fill(capsule({33, 42}, {33, 50}, 5), Rgba::hex(0xC3CAD4));
    c.fill(capsule({63, 42}, {63, 50}, 5), Rgba::hex(0xC3CAD4));
    inked(c, roundRect(48, 62, 26, 22, 7), lit(kGold, 40, 84), 2.5f);
    // The keyhole: a disc joined to a wedge that widens downward.
    c.fill(unite(circle(48, 58, 5.5f), polygon({{45, 60}, {51, 60}, {53, 73}, {43, 73}})), kInk);
}

void drawKey(Canvas& c) {
    // The bow, shaft and teeth are one shape, so the ink follows the outer contour without
    // crossing the joints. The hole is cut out of the bow first, and the shadow has it too.
    const Shape key = unite(subtract(circle(28, 48, 16), circle(28, 48, 6.5f)),
                            unite(roundRect(58, 48, 26, 5.5f, 2),
                                  unite(roundRect(72, 58, 4, 8, 1.5f), roundRect(60, 56, 4, 6, 1.5f))));
    c.fill(offset(key, 0, 3), kShadow);
    inked(c, key, lit(kGold, 32, 64), 2.5f);
}

void drawCup(Canvas& c) {
    // A bowl (the lower half of a circle under a rim), a stem and a foot.
    const Shape bowl = intersect(circle(48, 26, 25), [](float, float y) { return 26 - y; });
    const Shape cup = unite(unite(roundRect(48, 24, 28, 6, 3), bowl),
                            unite(roundRect(48, 60, 6, 10, 1), roundRect(48, 76, 18, 6, 3)));
    const Shape handles = unite(arc(22, 34, 10, 90, 270, 3.5f), arc(74, 34, 10, -90, 90, 3.5f));
    c.fill(offset(unite(cup, handles), 0, 3), kShadow);
    // The handles are painted before the cup, which hides their inner ends.
    inked(c, handles, kGold.shade(-0.15f), 2);
    inked(c, cup, lit(kGold, 18, 84), 2.5f);
    c.fill(star(48, 36, 9, 4, 5, -90), kWhite.withAlpha(0.9f));
}

void drawAvata(Canvas& c) {
    c.fill(offset(circle(32, 32, 27), 0, 2), kShadow);
    c.fill(circle(32, 32, 28), kWhite);
    // The disc is 5 pixels smaller in radius than the white one under it, which leaves a white
    // ring as a frame.
    c.fill(circle(32, 32, 23), lit(Rgba::hex(0xFF9F43), 9, 55));
    c.fill(star(32, 33, 14, 6.5f, 5, -90), kWhite);
}

void drawHelpTap(Canvas& c) {
    const Rgba ring = Rgba::hex(0x4F8EF7);
    // Two rings around the fingertip, the outer one fainter, suggest a tap spreading outward.
    c.fill(outline(circle(88, 50, 22), 3.5f), ring.withAlpha(0.85f));
    c.fill(outline(circle(88, 50, 38), 3), ring.withAlpha(0.45f));
    const Rgba skin = Rgba::hex(0xFFD3B0);
    // The palm and fingers are joined before they are inked, so they share one outline. The first
    // capsule is the stretched finger, which ends at the centre of the rings; the shorter two are
    // folded fingers.
    const Shape hand = unite(unite(roundRect(104, 142, 34, 32, 18), capsule({88, 58}, {88, 130}, 12)),
                             unite(capsule({110, 112}, {111, 130}, 11), capsule({130, 118}, {131, 134}, 10)));
    const Shape thumb = capsule({74, 150}, {62, 126}, 10);
    c.fill(offset(unite(hand, thumb), 0, 4), kShadow);
    inked(c, unite(hand, thumb), lit(skin, 50, 176), 3.5f);
    // Short darker strokes mark the folds between the fingers, which the joined outline does not
    // show.
    c.fill(capsule({99, 116}, {99, 128}, 1.5f), skin.shade(-0.25f));
    c.fill(capsule({121, 122}, {121, 132}, 1.5f), skin.shade(-0.25f));
    c.fill(roundRect(88, 64, 7, 6, 4), kWhite.withAlpha(0.7f));
    c.fill(roundRect(104, 182, 36, 9, 4), Rgba::hex(0x4F8EF7));
}

// The word-mark: round strokes on an x-height of 50 pixels, each letter its own colour.
void drawTitle(Canvas& c) {
    // These are the centre lines of strokes 7 pixels to either side, so the paint reaches from 57
    // - 7 = 50 to 93 + 7 = 100 for a small letter, and up to 20 for the tall ones.
    constexpr float kStroke = 7, kTopX = 57, kTopAsc = 27, kBottom = 93, kMid = 75;
    std::vector<Shape> letters;
    std::vector<float> widths;
    float x = 0;
    auto bowl = [&](float x0) { return arc(x0 + 25, kMid, 18, 0, 360, kStroke); };
    auto stem = [&](float x0, float top) { return capsule({x0, top}, {x0, kBottom}, kStroke); };
    // Stores a letter's shape together with its width. The shapes are already at their place along
    // the line, counted from x = 0.
    auto add = [&](const Shape& s, float w) {
        letters.push_back(s);
        widths.push_back(w);
    };
    const std::string word = "arrowdash";
    std::vector<float> starts;
    for (char ch : word) {
        starts.push_back(x);
        switch (ch) {
            case 'a':
                add(unite(bowl(x), stem(x + 43, kTopX)), 50);
                break;
            case 'r':
                add(unite(stem(x + 7, kTopX), arc(x + 27, kMid - 2, 20, 180, 275, kStroke)), 40);
                break;
            case 'o':
                add(bowl(x), 50);
                break;
            case 'w':
                add(polyline({{x + 7, kTopX},
                              {x + 20, kBottom},
                              {x + 32, kMid - 8},
                              {x + 44, kBottom},
                              {x + 57, kTopX}},
                             kStroke),
                    64);
                break;
            case 'd':
                add(unite(bowl(x), stem(x + 43, kTopAsc)), 50);
                break;
            case 's':
                add(unite(arc(x + 17, 66, 9, -20, -270, kStroke), arc(x + 16, 84, 9, -90, 160, kStroke)), 33);
                break;
            case 'h':
                add(unite(stem(x + 7, kTopAsc),
                          unite(arc(x + 25, 75, 18, 180, 360, kStroke), stem(x + 43, 75))),
                    50);
                break;
            default:
                break;
        }
        // The advance uses the width that the case above has just stored, plus a gap of 8. A
        // letter put into the word therefore needs its own case.
        x += widths.back() + 8;
    }
    // Takes off the gap after the last letter. The widths add up to 427 and the eight gaps to 64,
    // so the word is 491 wide and is shifted by 26.5 on a canvas of 544.
    const float total = x - 8;
    const float shift = (static_cast<float>(c.width()) - total) / 2;
    // One colour per letter, nine in total; a longer word would need more entries.
    static const uint32_t colours[] = {0xF25F5C, 0xFF9F43, 0xFFD23F, 0x5BC85B, 0x2EC4B6,
                                       0x4F8EF7, 0x9B6DFF, 0xFF5FA2, 0xF25F5C};
    // The ink is laid for the whole word before any colour. It reaches 5 pixels from each letter
    // while the gap is 8, so neighbouring outlines overlap, and in a single pass the next letter's
    // ink would cut into the colour of the last.
    for (size_t i = 0; i < letters.size(); ++i) {
        const Shape s = offset(letters[i], shift, 0);
        c.fill(offset(s, 0, 5), kShadow, 2);
        c.fill(grow(s, 5), kInk);
    }
    for (size_t i = 0; i < letters.size(); ++i) {
        const Shape s = offset(letters[i], shift, 0);
        c.fill(s, lit(Rgba::hex(colours[i]), 20, 100));
    }
}

void drawPolygon(Canvas& c, int index) {
    const float cx = 128, cy = 128, r = 112;
    Shape shape;
    switch (index) {
        case 0:
            // A triangle pointing up reaches 112 above its centre but 56 below it, so it is
            // lowered to look centred. The pentagon and the star get a smaller shift for the same
            // reason.
            shape = regularPolygon(cx, cy + 14, r, 3, -90);
            break;
        case 1:
            // Turned by 45 degrees, the four corners give an upright square rather than a diamond.
            shape = regularPolygon(cx, cy, r, 4, 45);
            break;
        case 2:
            shape = regularPolygon(cx, cy + 6, r, 5, -90);
            break;
        case 3:
            shape = regularPolygon(cx, cy, r, 6, 0);
            break;
        case 4:
            shape = star(cx, cy + 6, r, r * 0.48f, 5, -90);
            break;
        case 5:
            shape = polygon({{cx, cy - r}, {cx + r * 0.62f, cy}, {cx, cy + r}, {cx - r * 0.62f, cy}});
            break;
        // Index 6 arrives here, as would any other number: an octagon with a flat top.
        default:
            shape = regularPolygon(cx, cy, r, 8, 22.5f);
            break;
    }
    shape = grow(shape, -6);  // room for the rim and rounded corners
    // Both layers are translucent, so the colour behind the shape shows through, and the wider one
    // underneath leaves a rim.
    c.fill(grow(shape, 6), kWhite.withAlpha(0.45f), 1.5f);
    c.fill(shape, kWhite.withAlpha(0.22f), 1.5f);
}

// Soft veils laid over the camera's colour, brighter toward the top.
void drawBackground(Canvas& c, Rgba top, Rgba bottom) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    // A shape that is -1 everywhere has every pixel inside it, which fills the whole canvas.
    c.fill([](float, float) { return -1.0f; }, vertical(top, bottom, 0, h));
    c.fill([](float, float) { return -1.0f; },
           radial(kWhite.withAlpha(0.18f), kWhite.withAlpha(0), w * 0.3f, h * 0.2f, w * 0.9f));
}

std::vector<SpriteRecipe> buildCatalogue() {
    std::vector<SpriteRecipe> out;
    // `ppu` is the number of picture pixels to one unit, and it goes into the settings file. The
    // drawing function is stored and runs when the sprite is rendered, so building the table
    // paints nothing.
    auto add = [&](std::string name, int w, int h, float ppu, std::function<void(Canvas&)> draw) {
        out.push_back({std::move(name), w, h, ppu, std::move(draw)});
    };
    // A 64-pixel tile at 64 pixels per unit is exactly one unit wide in the world.
    constexpr float kWorld = 64, kUi = 100;
    // World pieces, one tile is 64 pixels.
    add("Ground", 64, 64, kWorld, drawGround);
    add("ArrowUp", 64, 64, kWorld, drawArrowTile);
    add("GreenArrow", 64, 64, kWorld, drawLitArrowTile);
    add("JumpTile", 64, 64, kWorld, drawJumpTile);
    add("Diamond", 64, 64, kWorld, [](Canvas& c) { drawDiamond(c, 32, 31, 1); });
    add("Hazard", 64, 64, kWorld, drawHazard);
    add("StartPiece", 64, 64, kWorld, drawStart);
    add("Finish", 64, 64, kWorld, drawFinish);
    add("ColorTile", 64, 64, kWorld, drawColorTile);
    add("DeathMarker", 64, 64, kWorld, drawDeathMarker);
    add("StopTile", 64, 64, kWorld, drawStop);
    // Paints nothing, but the name still has a picture and an entry in the settings.
    add("Trigger", 64, 64, kWorld, [](Canvas&) {});
    // The lambda takes `k` by value because it runs long after the loop has ended.
    for (int k = 0; k < 20; ++k)
        add("Character" + std::to_string(k), 64, 64, kWorld,
            [k](Canvas& c) { drawCharacter(c, k, 32, 35, 19, false); });
    add("Snail", 64, 64, kWorld, [](Canvas& c) { drawSnail(c, 0, 0, 1, false); });
    // Seven shapes, 0 to 6; the last one is the default case of drawPolygon.
    for (int k = 0; k < 7; ++k)
        add("Polygon" + std::to_string(k), 256, 256, kWorld, [k](Canvas& c) { drawPolygon(c, k); });
    // At 8 pixels per unit this small picture covers 8 by 16 units. It holds nothing but soft
    // gradients, so the coarse scale costs no detail.
    add("Background", 64, 128, 8,
        [](Canvas& c) { drawBackground(c, kWhite.withAlpha(0.32f), kWhite.withAlpha(0.02f)); });
    add("BackgroundSnail", 64, 128, 8,
        [](Canvas& c) { drawBackground(c, Rgba::hex(0xD8F7C8, 0.55f), Rgba::hex(0xFFF1C2, 0.25f)); });
    // Interface pictures, drawn at about the size they take on the 1080 × 1920 canvas.
    for (int k = 0; k < 20; ++k)
        add("Face" + std::to_string(k), 128, 128, kUi,
            [k](Canvas& c) { drawCharacter(c, k, 64, 72, 40, true); });
    add("SnailFace", 128, 128, kUi, [](Canvas& c) { drawSnail(c, 2, 6, 1.9f, true); });
    add("Button", 256, 112, kUi, [](Canvas& c) {
        raised(
            c, [](float lift) { return roundRect(128, 56 - lift / 2, 126, 54 - lift / 2, 44); }, 8);
    });
    add("ButtonRound", 128, 128, kUi, [](Canvas& c) {
        raised(
            c, [](float lift) { return ellipse(64, 64 - lift / 2, 62, 62 - lift / 2); }, 8);
    });
    add("LevelButton", 128, 128, kUi, [](Canvas& c) {
        raised(
            c, [](float lift) { return roundRect(64, 64 - lift / 2, 62, 62 - lift / 2, 28); }, 8);
    });
    add("Panel", 256, 256, kUi, [](Canvas& c) { c.fill(roundRect(128, 128, 127, 127, 40), kWhite); });
    // Plain white over the full canvas, without rounded corners or an edge.
    add("White", 16, 16, kUi, [](Canvas& c) { c.fill([](float, float) { return -1.0f; }, kWhite); });
    add("Lock", 96, 96, kUi, drawLock);
    add("Key", 96, 96, kUi, drawKey);
    // A chosen character: a green badge with a tick, nothing like the level's key.
    add("Chosen", 96, 96, kUi, [](Canvas& c) {
        c.fill(offset(circle(48, 48, 38), 0, 3), kShadow);
        inked(c, circle(48, 48, 38), lit(Rgba::hex(0x4CD07A), 10, 86), 2.5f);
        c.fill(polyline({{30, 49}, {43, 62}, {67, 36}}, 6.5f), kWhite);
    });
    add("Cup", 96, 96, kUi, drawCup);
    add("Avata", 64, 64, kUi, drawAvata);
    add("IconSoundOn", 96, 96, kUi, [](Canvas& c) {
        // Two arcs about the same centre, 45 degrees to either side of the horizontal, stand for
        // the sound waves.
        glyph(c, unite(speaker(), unite(arc(46, 48, 14, -45, 45, 4), arc(46, 48, 27, -45, 45, 4))));
    });
    add("IconSoundOff", 96, 96, kUi, [](Canvas& c) {
        glyph(c,
              unite(speaker(), unite(capsule({58, 38}, {76, 58}, 4.5f), capsule({76, 38}, {58, 58}, 4.5f))));
    });
    add("IconBack", 96, 96, kUi, [](Canvas& c) {
        glyph(c, unite(capsule({26, 48}, {74, 48}, 6), polyline({{46, 27}, {25, 48}, {46, 69}}, 6)));
    });
    add("IconPlay", 96, 96, kUi, [](Canvas& c) {
        glyph(c, grow(polygon({{33, 24}, {75, 48}, {33, 72}}), 4));
    });
    add("IconRetry", 96, 96, kUi, [](Canvas& c) { glyph(c, retryArrow()); });
    // The map view: a lens over a turning path (seeing the level from afar), unlike the way back to the map.
    add("IconMap", 96, 96, kUi, [](Canvas& c) {
        const Shape lens = unite(arc(40, 40, 24, 0, 360, 6.5f), capsule({58, 58}, {80, 80}, 7.5f));
        glyph(c, unite(lens, polyline({{30, 54}, {30, 40}, {46, 40}, {46, 27}}, 3.5f)));
    });
    add("IconSnail", 96, 96, kUi, [](Canvas& c) { glyph(c, snailGlyph()); });
    add("IconShop", 96, 96, kUi,
        [](Canvas& c) { glyph(c, unite(roundRect(48, 60, 29, 24, 7), arc(48, 38, 14, 180, 360, 4.5f))); });
    add("IconLeaderboard", 96, 96, kUi, [](Canvas& c) {
        glyph(c, unite(unite(roundRect(26, 64, 11, 16, 3), roundRect(48, 56, 11, 24, 3)),
                       unite(roundRect(70, 68, 11, 12, 3), star(48, 20, 10, 4.5f, 5, -90))));
    });
    add("IconShare", 96, 96, kUi, [](Canvas& c) {
        glyph(c, unite(unite(unite(circle(68, 26, 10), circle(28, 48, 10)), circle(68, 70, 10)),
                       unite(capsule({28, 48}, {68, 26}, 3.5f), capsule({28, 48}, {68, 70}, 3.5f))));
    });
    add("IconNext", 96, 96, kUi, [](Canvas& c) { glyph(c, chevron(true)); });
    add("IconPrev", 96, 96, kUi, [](Canvas& c) { glyph(c, chevron(false)); });
    add("IconHelpTap", 192, 192, kUi, drawHelpTap);
    add("Title", 544, 128, kUi, drawTitle);
    return out;
}

}  // namespace

// Built on the first call and kept until the program ends, so references and pointers to its
// entries stay valid. Its order is also the order in which files and settings are written.
const std::vector<SpriteRecipe>& spriteCatalogue() {
    static const std::vector<SpriteRecipe> catalogue = buildCatalogue();
    return catalogue;
}

// Compares exact names one after another and returns null for an unknown one. The pointer refers
// to the shared catalogue, so the caller does not own it.
const SpriteRecipe* findSprite(const std::string& name) {
    for (const SpriteRecipe& recipe : spriteCatalogue())
        if (recipe.name == name) return &recipe;
    return nullptr;
}

// The drawing functions mostly use fixed pixel positions, so a recipe's size and its function
// belong together: changing the size alone shifts or crops the picture instead of scaling it.
Canvas render(const SpriteRecipe& recipe) {
    Canvas canvas(recipe.width, recipe.height);
    recipe.draw(canvas);
    return canvas;
}

std::string spriteSettingsJson() {
    // The ordered kind of object keeps the catalogue's order instead of sorting by name, so the
    // text changes only where the catalogue does.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const SpriteRecipe& recipe : spriteCatalogue())
        json[recipe.name] = {{"pixelsPerUnit", recipe.pixelsPerUnit}, {"pivot", {0.5, 0.5}}};
    return json.dump(2) + "\n";
}

// Side lengths in pixels. writeArt makes one icon file for each entry.
const std::vector<int>& iconSizes() {
    static const std::vector<int> sizes = {16, 24, 32, 48, 64, 128, 192, 256, 512};
    return sizes;
}

Canvas renderIcon(int size) {
    // Drawn on a 64-pixel grid, scaled to the size asked for.
    const float s = static_cast<float>(size) / 64;
    Canvas c(size, size);
    const Rgba sky = Rgba::hex(0x3A7BD5), deep = Rgba::hex(0x263E8C);
    c.fill(roundRect(32 * s, 32 * s, 30 * s, 30 * s, 13 * s), vertical(sky, deep, 2 * s, 62 * s));
    // A green arrow tile, top right: the one thing the runner is waiting for.
    const Shape arrowTile = roundRect(45 * s, 19 * s, 13 * s, 13 * s, 4 * s);
    c.fill(offset(arrowTile, 0, 1.5f * s), kShadow);
    c.fill(arrowTile, lit(Rgba::hex(0x4CC870), 6 * s, 32 * s));
    // The arrow of the game tiles at 0.55 of its size, centred on the small tile.
    c.fill(upArrow(45 * s, 19 * s, 0.55f * s), kWhite);
    // The first runner, bottom left.
    drawCharacter(c, 0, 23 * s, 40 * s, 14 * s, /*portrait=*/false);
    return c;
}

// The folder layout of the hicolor icon theme, relative to the assets folder: size 48 gives
// icons/hicolor/48x48/apps/arrowdash.png.
std::filesystem::path iconPath(int size) {
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    return std::filesystem::path("icons") / "hicolor" / square / "apps" / "arrowdash.png";
}

// Returns false at the first failure and puts the reason in `why`; files written before that stay
// in place. A path goes to `progress` after its file has been written.
bool writeArt(const std::filesystem::path& assets, std::ostream& progress, std::string& why) {
    const std::filesystem::path folder = assets / "sprites";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A folder that exists already is not an error. The second test makes sure that what stands at
    // this path really is a folder.
    if (ec || !std::filesystem::is_directory(folder)) {
        why = "cannot make the folder " + folder.string() + (ec ? ": " + ec.message() : "");
        return false;
    }
    for (const SpriteRecipe& recipe : spriteCatalogue()) {
        const std::filesystem::path file = folder / (recipe.name + ".png");
        std::string reason;
        if (!savePng(render(recipe), file, reason)) {
            why = "cannot write " + file.string() + ": " + reason;
            return false;
        }
        progress << file.string() << '\n';
    }
    const std::filesystem::path settings = folder / "sprites.json";
    // Binary mode keeps the line ends as they are on every platform, so the file has the same
    // bytes wherever it is made.
    std::ofstream out(settings, std::ios::binary);
    out << spriteSettingsJson();
    // Flushing before the check pushes buffered text out, so a full disk is noticed here. A file
    // that could not be opened fails the same test.
    if (!out.flush()) {
        why = "cannot write " + settings.string();
        return false;
    }
    progress << settings.string() << '\n';
    for (int size : iconSizes()) {
        // Icons go beside the sprites folder, not into it, and each size has its own folder that
        // may have to be made first.
        const std::filesystem::path file = assets / iconPath(size);
        std::error_code made;
        std::filesystem::create_directories(file.parent_path(), made);
        std::string reason;
        // If the folder could not be made, the icon is not rendered at all, and the message below
        // takes its reason from the folder's error instead of the empty `reason`.
        if (made || !savePng(renderIcon(size), file, reason)) {
            why = "cannot write " + file.string() + ": " + (made ? made.message() : reason);
            return false;
        }
        progress << file.string() << '\n';
    }
    return true;
}

}  // namespace engine::content
