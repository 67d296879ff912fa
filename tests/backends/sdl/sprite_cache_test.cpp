// Sprites drawn from ready-made copies look as the software renderer draws them itself (scaled, tinted,
// turned and mirrored on every draw), and the copies do not pile up.
#include "backends/sdl/sprite_cache.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "backends/sdl/capture.hpp"
#include "backends/sdl/offscreen.hpp"
#include "backends/sdl/scene_renderer.hpp"
#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/sprite_renderer.hpp"

namespace engine {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// Clamping comes before the cast, because a float outside the range of Uint8 has no defined
// conversion. Adding 0.5 rounds to nearest: 0.25 gives 63.75 + 0.5, so 64.
Uint8 channel(float v) {
    return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f);
}

// Draws one scene twice, through SceneRenderer with its sprite cache (ours) and with plain SDL
// calls (bare), so that tests can compare the two pictures. Each test gets its own engine and main
// camera; SDL itself is started once for the suite.
class SpriteCacheTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
        IMG_Init(IMG_INIT_PNG);
    }
    static void TearDownTestSuite() {
        IMG_Quit();
        SDL_Quit();
    }
    SpriteCacheTest() {
        log().setEcho(false);
        Engine::Options options;
        options.assetsDir = ARROWDASH_TEST_FIXTURES;
        engine_ = std::make_unique<Engine>(options);
        camera_ = &engine_->scene().create("Camera").addComponent<Camera>();
        camera_->setMain(true);
        camera_->setBackground({0.2f, 0.1f, 0.3f, 1});
    }

    SpriteRenderer& sprite(Vec3 at, float degrees, Vec3 scale) {
        SceneObject& object = engine_->scene().create("Sprite");
        object.transform().setLocalPosition(at);
        object.transform().setLocalRotation(Quat::fromEulerZ(degrees));
        object.transform().setLocalScale(scale);
        auto& renderer = object.addComponent<SpriteRenderer>();
        renderer.setSprite("Tiles/Quarters");
        return renderer;
    }

    /// The frame our renderer draws.
    sdl::RgbImage ours(sdl::SceneRenderer& renderer, sdl::Offscreen& target) {
        renderer.draw(*engine_, sdl::Viewport::fit(kWidth, kHeight));
        return sdl::captureFrame(target.renderer());
    }

    /// The same sprites, each copied by the software renderer itself with its scale, tint, turn and flips.
    sdl::RgbImage bare(sdl::Offscreen& target) {
        // Positions come from spriteDrawList, so this picture checks how sprites are drawn, not
        // where that list puts them. It clears and overwrites the target, so anything already
        // drawn there must be captured first.
        SDL_Renderer* sdl = target.renderer();
        const Color bg = camera_->background();
        SDL_SetRenderDrawColor(sdl, channel(bg.r), channel(bg.g), channel(bg.b), 255);
        SDL_RenderClear(sdl);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        const float w = kWidth, h = kHeight;
        for (const SpriteDraw& d : spriteDrawList(*engine_, *camera_, w / h)) {
            SDL_Texture* texture = IMG_LoadTexture(sdl, d.sprite->file.string().c_str());
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(texture, channel(d.color.r), channel(d.color.g), channel(d.color.b));
            SDL_SetTextureAlphaMod(texture, channel(d.color.a));
            const float pw = static_cast<float>(d.sprite->width), ph = static_cast<float>(d.sprite->height);
            // Source coordinates are fractions with y upwards while picture rows run downwards, so
            // the top row comes from sourceMax.y. Both edges are rounded before subtracting: for a
            // width of 100, 0.25 to 0.75 gives left 25 and width 50.
            const int left = static_cast<int>(std::lround(d.sourceMin.x * pw));
            const int top = static_cast<int>(std::lround((1 - d.sourceMax.y) * ph));
            const SDL_Rect source{left, top, static_cast<int>(std::lround(d.sourceMax.x * pw)) - left,
                                  static_cast<int>(std::lround((1 - d.sourceMin.y) * ph)) - top};
            // Centre and size are fractions of the frame, y upwards; SDL wants a top-left corner,
            // y downwards. Centre (0.5, 0.5) with size 0.1 x 0.1 gives 54 x 96 pixels at (243,
            // 432).
            const float sw = d.size.x * w, sh = d.size.y * h;
            const SDL_FRect rect{d.centre.x * w - sw / 2, (1 - d.centre.y) * h - sh / 2, sw, sh};
            const int flip = (d.flipX ? SDL_FLIP_HORIZONTAL : 0) | (d.flipY ? SDL_FLIP_VERTICAL : 0);
            // SDL turns clockwise for positive angles, hence the minus; the null centre means
            // turning about the middle of rect.
            SDL_RenderCopyExF(sdl, texture, &source, &rect, -d.rotation, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
            // SDL may queue copies, so the flush carries this one out while its texture still
            // exists.
            SDL_RenderFlush(sdl);
            SDL_DestroyTexture(texture);
        }
        return sdl::captureFrame(sdl);
    }

    std::unique_ptr<Engine> engine_;
    // Owned by the scene in engine_, so it is valid only as long as that engine.
    Camera* camera_ = nullptr;
};

/// Share of the pixels of `a` with no pixel of `b` of the same colour (within `tolerance` a channel) within
/// `reach` pixels.
double unmatched(const sdl::RgbImage& a, const sdl::RgbImage& b, int tolerance, int reach) {
    // A reach of 0 compares only the same position; a reach of 2 tries up to 25 positions and
    // stops at the first match. Positions outside b are skipped.
    int count = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            bool found = false;
            for (int dy = -reach; dy <= reach && !found; ++dy) {
                for (int dx = -reach; dx <= reach && !found; ++dx) {
                    const int bx = x + dx, by = y + dy;
                    if (bx < 0 || by < 0 || bx >= b.width || by >= b.height) continue;
                    // A candidate counts as a match until one channel differs by more than the
                    // tolerance.
                    found = true;
                    for (int k = 0; k < 3; ++k)
                        if (std::abs(a.at(x, y)[k] - b.at(bx, by)[k]) > tolerance) found = false;
                }
            }
            count += found ? 0 : 1;
        }
    }
    return static_cast<double>(count) / (a.width * a.height);
}

TEST_F(SpriteCacheTest, CopiesLookLikeTheRenderersOwnDrawsAtEveryQuarterTurnFlipAndTint) {
    struct Case {
        float spriteDegrees, cameraDegrees;
        bool flipX, flipY;
        Color tint;
    };
    const Case cases[] = {
        {0, 0, false, false, {1, 1, 1, 1}},       {90, 0, false, false, {1, 1, 1, 1}},
        {180, 0, true, false, {1, 1, 1, 1}},      {270, 0, false, true, {1, 1, 1, 1}},
        {0, 90, true, true, {1, 0.5f, 0.25f, 1}}, {90, 270, false, false, {1, 1, 1, 0.22f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("sprite " + std::to_string(c.spriteDegrees) + ", camera " +
                     std::to_string(c.cameraDegrees));
        camera_->transform().setLocalRotation(Quat::fromEulerZ(c.cameraDegrees));
        // Odd sizes, one of them cut by the frame's edge; a negative scale mirrors too.
        std::vector<SceneObject*> made;
        // With nothing turned, the second sprite spans 1.37 units about x = -2.6, so it reaches
        // -3.285, past the frame's left edge at about -2.81 (270 pixels at 96 a unit).
        for (const Vec3 at : {Vec3{0.3f, 0.7f, 0}, Vec3{-2.6f, -1.9f, 0}}) {
            SpriteRenderer& s = sprite(at, c.spriteDegrees, {1.37f, at.x < 0 ? -0.83f : 0.83f, 1});
            s.setFlipX(c.flipX);
            s.setFlipY(c.flipY);
            s.setColor(c.tint);
            made.push_back(&s.object());
        }
        // The engine advances once, before both pictures, so they show the same state of the
        // scene.
        engine_->frame(1.0f / 60);
        // A new target and renderer for each case start with no looks from the case before. The
        // target is declared first so that it is destroyed last, after the renderer that draws
        // through it.
        sdl::Offscreen target(kWidth, kHeight);
        sdl::SceneRenderer renderer(target.renderer(), engine_->config());
        const sdl::RgbImage drawn = ours(renderer, target);
        // Without this the comparison could pass with the cache never used.
        EXPECT_GT(renderer.spriteCache().cachedLooks(), 0u);
        const sdl::RgbImage yardstick = bare(target);
        // Blending rounds a little differently, and the renderer's own turns land a pixel or two right of and
        // below the unturned place, as the copies do not; the shapes, places and colours are the same.
        if (c.spriteDegrees == c.cameraDegrees) {
            // Only the first case has equal angles, so it alone must match position for position.
            EXPECT_EQ(unmatched(drawn, yardstick, 6, 0), 0);
        }
        // Both directions are needed: a sprite missing from drawn leaves only background there,
        // which finds its match in yardstick, and only the reverse search notices the loss.
        EXPECT_EQ(unmatched(drawn, yardstick, 6, 2), 0);
        EXPECT_EQ(unmatched(yardstick, drawn, 6, 2), 0);
        // The engine is shared by all cases, so sprites left behind would appear in the next
        // case's pictures.
        for (SceneObject* o : made) engine_->scene().destroyImmediate(o);
    }
}

TEST_F(SpriteCacheTest, LooksNotDrawnLatelyAreDropped) {
    SpriteRenderer& s = sprite({0, 0, 0}, 0, {1, 1, 1});
    sdl::Offscreen target(kWidth, kHeight);
    sdl::SceneRenderer renderer(target.renderer(), engine_->config());
    // A zoom: a new size every frame, each a look of its own.
    for (int i = 0; i < 100; ++i) {
        s.transform().setLocalScale({1 + i * 0.01f, 1 + i * 0.01f, 1});
        engine_->frame(1.0f / 60);
        renderer.draw(*engine_, sdl::Viewport::fit(kWidth, kHeight));
    }
    // At most the look of the latest draw and one for each of the kKeepFrames draws before it may
    // remain.
    EXPECT_LE(renderer.spriteCache().cachedLooks(), sdl::SpriteCache::kKeepFrames + 1);
    s.object().setActive(false);
    // The hidden sprite asks for no look, and the engine is not advanced here, so draws alone must
    // age the old ones out. The loop makes kKeepFrames + 2 draws.
    for (uint64_t i = 0; i <= sdl::SpriteCache::kKeepFrames + 1; ++i)
        renderer.draw(*engine_, sdl::Viewport::fit(kWidth, kHeight));
    EXPECT_EQ(renderer.spriteCache().cachedLooks(), 0u);
    // The pixel total must return to zero along with the looks, which shows that dropping a look
    // also takes its pixels off the count.
    EXPECT_EQ(renderer.spriteCache().cachedPixels(), 0);
}

}  // namespace
}  // namespace engine
