#include "backends/sdl/window_placement.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

namespace {

// Far more than the four numbers take.
constexpr long kMaxPlacementBytes = 4096;

// The text of `file` when it is a regular file of at most kMaxPlacementBytes; nothing when there is none;
// an error line for anything else (a FIFO, a device, a folder, a huge file).
std::optional<std::string> readPlacementText(const std::filesystem::path& file) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT)
            log().error("window placement " + file.string() + ": cannot open it (" + std::strerror(errno) +
                        "); the window opens fitted");
        return std::nullopt;
    }
    struct stat info {};
    std::optional<std::string> text;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        log().error("window placement " + file.string() + ": not a regular file; the window opens fitted");
    } else if (info.st_size > kMaxPlacementBytes) {
        log().error("window placement " + file.string() + ": larger than " +
                    std::to_string(kMaxPlacementBytes) + " bytes; the window opens fitted");
    } else {
        // Read one byte past the bound, in case the file grew since fstat.
        std::string bytes(static_cast<size_t>(kMaxPlacementBytes) + 1, '\0');
        size_t got = 0;
        for (ssize_t n; got < bytes.size() && (n = ::read(fd, bytes.data() + got, bytes.size() - got)) > 0;)
            got += static_cast<size_t>(n);
        bytes.resize(got);
        if (got <= static_cast<size_t>(kMaxPlacementBytes))
            text = std::move(bytes);
        else
            log().error("window placement " + file.string() +
                        ": it grew while read; the window opens fitted");
    }
    ::close(fd);
    return text;
}

}  // namespace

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
    const std::optional<std::string> text = readPlacementText(file);
    if (!text) return std::nullopt;
    const nlohmann::json json = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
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
    const std::string text =
        nlohmann::json{
            {"x", placement.x}, {"y", placement.y}, {"width", placement.width}, {"height", placement.height}}
            .dump() +
        "\n";
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    // A fresh file of our own: never through a link someone left at the temporary name, never readable by
    // others. A stale one (a crash between the write and the rename) is taken away first.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(temporary.c_str(), flags, 0600);
    if (fd < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0)
        fd = ::open(temporary.c_str(), flags, 0600);
    if (fd < 0) {
        log().error("window placement: cannot create " + temporary.string() + ": " + std::strerror(errno));
        return false;
    }
    size_t written = 0;
    for (ssize_t n;
         written < text.size() && (n = ::write(fd, text.data() + written, text.size() - written)) > 0;)
        written += static_cast<size_t>(n);
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    std::error_code ec;
    if (written != text.size() || !closed) {
        log().error("window placement: cannot write " + temporary.string() + ": " +
                    std::strerror(written != text.size() ? writeError : errno));
        std::filesystem::remove(temporary, ec);
        return false;
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        log().error("window placement: cannot replace " + file.string() + ": " + ec.message());
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace engine::sdl
