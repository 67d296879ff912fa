#include "backends/sdl/window_placement.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/log.hpp"

namespace engine::sdl {

namespace {

// Enough of the window on screen to grab it: its centre and a strip along its top.
constexpr int kGrabStrip = 40;

bool contains(const ScreenArea& a, int x, int y) {
    return x >= a.x && y >= a.y && x < a.x + a.width && y < a.y + a.height;
}

}  // namespace

WindowPlacement fitPortrait(const ScreenArea& area) {
    int height = static_cast<int>(static_cast<float>(area.height) * kFirstWindowHeight);
    int width = height * 9 / 16;
    if (width > area.width) {
        width = area.width;
        height = width * 16 / 9;
    }
    width = std::max(width, kMinWindowWidth);
    height = std::max(height, kMinWindowHeight);
    return {area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width, height};
}

std::optional<WindowPlacement> restorePlacement(const WindowPlacement& saved,
                                                std::span<const ScreenArea> areas) {
    if (saved.width < kMinWindowWidth || saved.height < kMinWindowHeight) return std::nullopt;
    for (const ScreenArea& area : areas) {
        // A window larger than every display it could be on is not kept either.
        if (saved.width > area.width * 2 || saved.height > area.height * 2) continue;
        const int cx = saved.x + saved.width / 2, cy = saved.y + saved.height / 2;
        const int top = saved.y + std::min(kGrabStrip, saved.height / 2);
        if (contains(area, cx, cy) && contains(area, cx, top)) return saved;
    }
    return std::nullopt;
}

WindowPlacement keepOnScreen(const WindowPlacement& client, const FrameBorders& frame,
                             std::span<const ScreenArea> areas) {
    if (areas.empty()) return client;
    const int cx = client.x + client.width / 2, cy = client.y + client.height / 2;
    // The display holding the centre, else the one whose middle is nearest to it.
    const ScreenArea* home = nullptr;
    long long best = 0;
    for (const ScreenArea& area : areas) {
        if (contains(area, cx, cy)) {
            home = &area;
            break;
        }
        const long long dx = cx - (area.x + area.width / 2), dy = cy - (area.y + area.height / 2);
        if (!home || dx * dx + dy * dy < best) {
            home = &area;
            best = dx * dx + dy * dy;
        }
    }
    const ScreenArea& a = *home;
    WindowPlacement p = client;
    // The client area may take what the frame leaves of the display, keeping the game's 9:16 when it shrinks.
    const int roomW = a.width - frame.left - frame.right, roomH = a.height - frame.top - frame.bottom;
    if (p.width > roomW || p.height > roomH) {
        const float scale = std::min(static_cast<float>(roomW) / static_cast<float>(p.width),
                                     static_cast<float>(roomH) / static_cast<float>(p.height));
        p.width = std::max(kMinWindowWidth, static_cast<int>(static_cast<float>(p.width) * scale));
        p.height = std::max(kMinWindowHeight, static_cast<int>(static_cast<float>(p.height) * scale));
    }
    const int minX = a.x + frame.left, maxX = a.x + a.width - frame.right - p.width;
    const int minY = a.y + frame.top, maxY = a.y + a.height - frame.bottom - p.height;
    p.x = std::max(minX, std::min(p.x, maxX));
    p.y = std::max(minY, std::min(p.y, maxY));
    return p;
}

std::optional<WindowPlacement> loadPlacement(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    WindowPlacement p;
    bool ok = json.is_object();
    for (auto [key, field] :
         {std::pair{"x", &p.x}, {"y", &p.y}, {"width", &p.width}, {"height", &p.height}}) {
        if (!ok) break;
        const auto it = json.find(key);
        ok = it != json.end() && it->is_number_integer();
        if (ok) {
            const auto value = it->get<long long>();
            ok = value > -100000 && value < 100000;
            *field = static_cast<int>(value);
        }
    }
    if (!ok) {
        log().error("window placement " + file.string() +
                    ": not {\"x\", \"y\", \"width\", \"height\"} in whole numbers; the window opens fitted");
        return std::nullopt;
    }
    return p;
}

bool savePlacement(const std::filesystem::path& file, const WindowPlacement& placement) {
    const nlohmann::json json = {
        {"x", placement.x}, {"y", placement.y}, {"width", placement.width}, {"height", placement.height}};
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << json.dump() << '\n';
        if (!out.flush()) {
            log().error("window placement: cannot write " + temporary.string());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        log().error("window placement: cannot replace " + file.string() + ": " + ec.message());
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace engine::sdl
