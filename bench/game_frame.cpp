// A real drawn frame of the game: level 1 entered from the map and played for a few seconds by the autoplay
// player, drawn in software into the 540 x 960 screenshot target. Beside it, the yardstick: the same sprites
// (the same pictures, places, sizes, turns, tints and cuts) drawn with bare SDL calls, with the pictures
// loaded beforehand and nothing else in the scene (no canvases).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "autoplay/autoplay.hpp"
#include "levels/progress.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene_object.hpp"
#include "platform/sdl/offscreen.hpp"
#include "platform/sdl/scene_renderer.hpp"
#include "platform/sprite.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "scenes/scenes.hpp"

namespace {

using namespace ad;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

/// The game with level 1 under way, and SDL started for drawing.
struct PlayedLevel {
    PlayedLevel() : engine(Engine::Options{}) {
        log().setEcho(false);
        SDL_Init(0);
        TTF_Init();
        IMG_Init(IMG_INIT_PNG);
        registerGame(engine);
        engine.settings().setInt(progress::kHelpPanel, 1);
        engine.loadSceneNow("LevelGame");
        engine.frame(1.0f / 60);
        SceneObject* button =
            engine.scene().find("MapCanvas/MenuLevel/LevelScroll/Pages/Page1/1/ButtonLevel");
        if (Button* press = button ? button->getComponent<Button>() : nullptr) press->press();
        autoplay(engine).setEnabled(true);
        for (int i = 0; i < 360; ++i) engine.frame(1.0f / 60);
    }
    ~PlayedLevel() {
        IMG_Quit();
        TTF_Quit();
        SDL_Quit();
    }
    /// Hides every canvas, so that only the world's sprites are drawn.
    void hideCanvases() {
        for (SceneObject* root : engine.scene().roots())
            if (root->getComponent<Canvas>()) root->setActive(false);
    }
    Engine engine;
};

void BM_GameFrame(benchmark::State& state) {
    PlayedLevel game;
    if (state.range(0) == 0) game.hideCanvases();
    sdl::Offscreen offscreen(kWidth, kHeight);
    sdl::SceneRenderer renderer(offscreen.renderer(), game.engine.config());
    const auto viewport = sdl::Viewport::fit(kWidth, kHeight);
    renderer.draw(game.engine, viewport);  // pictures and text runs are loaded once
    for (auto _ : state) renderer.draw(game.engine, viewport);
    state.counters["sprites"] = static_cast<double>(
        spriteDrawList(game.engine, *mainCamera(game.engine), static_cast<float>(kWidth) / kHeight).size());
}
// Arg 0: the world's sprites only (what the yardstick draws); 1: the whole frame, canvases and labels too.
BENCHMARK(BM_GameFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

/// One sprite as bare SDL draws it.
struct BareSprite {
    SDL_Texture* texture;
    SDL_Rect source;
    SDL_FRect target;
    double clockwise;
    SDL_RendererFlip flip;
    SDL_Color color;
};

Uint8 channel(float v) {
    return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f);
}

void BM_GameFrameBareSdl(benchmark::State& state) {
    PlayedLevel game;
    sdl::Offscreen offscreen(kWidth, kHeight);
    SDL_Renderer* sdl = offscreen.renderer();
    const Camera& camera = *mainCamera(game.engine);
    const Color background = camera.background();
    std::map<std::string, SDL_Texture*> textures;
    std::vector<BareSprite> sprites;
    const float w = kWidth, h = kHeight;
    for (const SpriteDraw& d : spriteDrawList(game.engine, camera, w / h)) {
        SDL_Texture*& texture = textures[d.sprite->file.string()];
        if (!texture) {
            texture = IMG_LoadTexture(sdl, d.sprite->file.string().c_str());
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        }
        const float pw = static_cast<float>(d.sprite->width), ph = static_cast<float>(d.sprite->height);
        const int left = static_cast<int>(std::lround(d.sourceMin.x * pw));
        const int top = static_cast<int>(std::lround((1 - d.sourceMax.y) * ph));
        const SDL_Rect source{left, top,
                              std::max(1, static_cast<int>(std::lround(d.sourceMax.x * pw)) - left),
                              std::max(1, static_cast<int>(std::lround((1 - d.sourceMin.y) * ph)) - top)};
        const float sw = d.size.x * w, sh = d.size.y * h;
        const float cx = d.centre.x * w, cy = (1 - d.centre.y) * h;
        const int flip = (d.flipX ? SDL_FLIP_HORIZONTAL : 0) | (d.flipY ? SDL_FLIP_VERTICAL : 0);
        if (std::getenv("LIST_SPRITES"))
            std::fprintf(stderr, "%s %dx%d src %d,%d %dx%d -> %.0fx%.0f rot %.0f color %.2f %.2f %.2f %.2f\n",
                         d.sprite->name.c_str(), d.sprite->width, d.sprite->height, source.x, source.y, source.w,
                         source.h, sw, sh, d.rotation, d.color.r, d.color.g, d.color.b, d.color.a);
        sprites.push_back({texture,
                           source,
                           {cx - sw / 2, cy - sh / 2, sw, sh},
                           -d.rotation,
                           static_cast<SDL_RendererFlip>(flip),
                           {channel(d.color.r), channel(d.color.g), channel(d.color.b), channel(d.color.a)}});
    }
    for (auto _ : state) {
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, channel(background.r), channel(background.g), channel(background.b), 255);
        SDL_RenderClear(sdl);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        for (const BareSprite& s : sprites) {
            SDL_SetTextureColorMod(s.texture, s.color.r, s.color.g, s.color.b);
            SDL_SetTextureAlphaMod(s.texture, s.color.a);
            if (state.range(0) == 1 && s.clockwise == 0 && s.flip == SDL_FLIP_NONE)
                SDL_RenderCopyF(sdl, s.texture, &s.source, &s.target);
            else
                SDL_RenderCopyExF(sdl, s.texture, &s.source, &s.target, s.clockwise, nullptr, s.flip);
        }
        SDL_RenderFlush(sdl);
    }
    state.counters["sprites"] = static_cast<double>(sprites.size());
    int turned = 0;
    for (const BareSprite& s : sprites) turned += s.clockwise != 0 || s.flip != SDL_FLIP_NONE;
    state.counters["turned"] = turned;
    for (auto& [file, texture] : textures) SDL_DestroyTexture(texture);
}
BENCHMARK(BM_GameFrameBareSdl)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
