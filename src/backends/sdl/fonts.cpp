#include "backends/sdl/fonts.hpp"

#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/config.hpp"
#include "engine/log.hpp"

namespace engine::sdl {

namespace {
constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDefaultBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}  // namespace

Fonts::Fonts(std::string regularFont, std::string boldFont)
    : regularPath_(std::move(regularFont)), boldPath_(std::move(boldFont)) {}

Fonts::Fonts(const Config& config)
    : Fonts(config.string("font", kDefaultFont), config.string("fontBold", kDefaultBoldFont)) {}

Fonts::~Fonts() {
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

Fonts::MappedFile::MappedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    struct stat info {};
    // Only a regular file is mapped; anything else goes to SDL_ttf as it is (and fails there, with its
    // reason).
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        void* mapped = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            data_ = mapped;
            size_ = static_cast<size_t>(info.st_size);
        }
    }
    ::close(fd);
}

Fonts::MappedFile::~MappedFile() {
    if (data_) ::munmap(data_, size_);
}

TTF_Font* Fonts::MappedFile::open(int pixelSize) const {
    if (!data_) return nullptr;
    SDL_RWops* bytes = SDL_RWFromConstMem(data_, static_cast<int>(size_));
    return bytes ? TTF_OpenFontRW(bytes, /*freesrc=*/1, pixelSize) : nullptr;
}

TTF_Font* Fonts::open(const std::string& path, int pixelSize) {
    auto it = files_.find(path);
    if (it == files_.end()) it = files_.emplace(path, std::make_unique<MappedFile>(path)).first;
    if (TTF_Font* mapped = it->second->open(pixelSize)) return mapped;
    return TTF_OpenFont(path.c_str(), pixelSize);
}

TTF_Font* Fonts::font(int pixelSize, bool bold) {
    if (pixelSize <= 0) return nullptr;
    const int key = pixelSize * 2 + (bold ? 1 : 0);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const std::string& path = bold ? boldPath_ : regularPath_;
    TTF_Font* opened = open(path, pixelSize);
    if (!opened && bold) {
        const std::string why = TTF_GetError();
        // No bold face: embolden the regular one, and say so once.
        opened = open(regularPath_, pixelSize);
        if (opened) TTF_SetFontStyle(opened, TTF_STYLE_BOLD);
        if (opened && !boldMissing_)
            log().error("bold font '" + path + "' cannot be opened (" + why +
                        "); bold text uses the regular font emboldened. Install fonts-dejavu-core or set "
                        "\"fontBold\" in assets/settings.json");
        boldMissing_ = true;
    }
    if (!opened && !missing_) {
        log().error(
            "font '" + path + "' cannot be opened (" + TTF_GetError() +
            "); text is not drawn. Install fonts-dejavu-core or set \"font\" in assets/settings.json");
        missing_ = true;
    }
    fonts_[key] = opened;  // remember failures too, so the error is logged once
    return opened;
}

int Fonts::width(std::string_view text, int pixelSize, bool bold) {
    if (text.empty()) return 0;
    TTF_Font* f = font(pixelSize, bold);
    if (!f) return 0;
    int w = 0, h = 0;
    const std::string owned(text);
    return TTF_SizeUTF8(f, owned.c_str(), &w, &h) == 0 ? w : 0;
}

FontMetrics Fonts::metrics(int pixelSize, bool bold) {
    TTF_Font* f = font(pixelSize, bold);
    if (!f) return {};
    return {TTF_FontLineSkip(f), TTF_FontAscent(f)};
}

}  // namespace engine::sdl
