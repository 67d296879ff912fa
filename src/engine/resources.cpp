/*
 * Turns logical paths into files on disk and those files into parsed JSON templates. A request
 * goes through the path check, the choice between overlay and root folder, the read and the parse;
 * a failure at one of these steps is logged there and travels back as an empty result. Two maps
 * cache the outcome: one owns templates until the cache is cleared, the other only observes
 * templates that callers own. Both lookups try the owning map first, and failures are not cached,
 * so a missing file is tried again on the next request.
 */
#include "engine/resources.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/log.hpp"

namespace engine {

Template::Template(std::string logicalPath, nlohmann::json parsed)
    : path(std::move(logicalPath)), root_(std::make_unique<nlohmann::json>(std::move(parsed))) {}
// Declaring this copy also suppresses the implicit move, so moving a Template copies it and root_
// is never left null.
Template::Template(const Template& other)
    : path(other.path), root_(std::make_unique<nlohmann::json>(*other.root_)) {}
// Defined here because unique_ptr needs the complete json type to delete it, and the header only
// forward-declares that type.
Template::~Template() = default;

std::string Template::name() const {
    if (root_->is_object()) {
        auto it = root_->find("name");
        if (it != root_->end() && it->is_string()) return it->get<std::string>();
    }
    // Without a string "name" in the root, the last path segment serves: "Prefabs/Level7" gives
    // "Level7".
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Resources::isSafePath(std::string_view logicalPath, std::string* why) {
    auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    // Must come first: front() below is undefined on an empty view.
    if (logicalPath.empty()) return refuse("the path is empty");
    if (logicalPath.find('\0') != std::string_view::npos) return refuse("the path contains a NUL character");
    if (logicalPath.find('\\') != std::string_view::npos) return refuse("the path contains a backslash");
    if (logicalPath.front() == '/') return refuse("the path starts with '/'");
    size_t start = 0;
    // Compares whole segments, so "a/../b" is refused but "a..b" passes. With a trailing slash,
    // start equals the size, where substr still validly gives an empty part.
    while (start <= logicalPath.size()) {
        const size_t slash = logicalPath.find('/', start);
        const std::string_view part = logicalPath.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "..") return refuse("the path contains '..'");
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

namespace {

std::optional<std::string> readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // An empty file gives empty text rather than nullopt; parse then rejects it as invalid JSON.
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::optional<std::filesystem::path> Resources::file(std::string_view relativePath) const {
    std::string why;
    if (!isSafePath(relativePath, &why)) {
        log().error("resource '" + printable(relativePath) + "' refused: " + why);
        return std::nullopt;
    }
    const std::filesystem::path relative(std::string{relativePath});
    if (!overlay_.empty()) {
        // The error_code overload keeps exists from throwing; a failed check counts as absent and
        // falls through to root_.
        std::error_code ignored;
        if (std::filesystem::exists(overlay_ / relative, ignored)) return overlay_ / relative;
    }
    // Existence is not checked here, so a returned path may still fail to open.
    return root_ / relative;
}

std::optional<std::string> Resources::loadText(std::string_view logicalPath) const {
    auto path = file(std::string(logicalPath) + ".json");
    if (!path) return std::nullopt;
    auto text = readFile(*path);
    if (!text) log().error("resource '" + std::string(logicalPath) + "' not found (" + path->string() + ")");
    return text;
}

std::unique_ptr<Template> Resources::parse(std::string_view logicalPath) const {
    auto text = loadText(logicalPath);
    if (!text) return nullptr;
    // The false argument turns off exceptions: malformed text comes back as a discarded value,
    // tested next.
    auto parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        log().error("template '" + std::string(logicalPath) + "' is not a JSON object");
        return nullptr;
    }
    return std::make_unique<Template>(std::string(logicalPath), std::move(parsed));
}

const Template* Resources::loadTemplate(std::string_view logicalPath) {
    if (auto it = templates_.find(logicalPath); it != templates_.end()) return it->second.get();
    // One in use by holders of a shared copy becomes kept: its address stays what they hold.
    if (auto it = shared_.find(logicalPath); it != shared_.end()) {
        if (std::shared_ptr<const Template> held = it->second.lock()) {
            auto kept = std::make_unique<Template>(*held);
            const Template* result = kept.get();
            templates_.emplace(std::string(logicalPath), std::move(kept));
            return result;
        }
    }
    auto made = parse(logicalPath);
    if (!made) return nullptr;
    const Template* result = made.get();
    templates_.emplace(std::string(logicalPath), std::move(made));
    return result;
}

std::shared_ptr<const Template> Resources::shareTemplate(std::string_view logicalPath) {
    // The aliasing constructor with an empty owner gives a pointer that owns nothing: it is valid
    // only while templates_ keeps the entry, so clearCache leaves it dangling.
    if (auto it = templates_.find(logicalPath); it != templates_.end())
        return std::shared_ptr<const Template>(std::shared_ptr<const Template>(), it->second.get());
    std::erase_if(shared_, [](const auto& entry) { return entry.second.expired(); });
    if (auto it = shared_.find(logicalPath); it != shared_.end())
        if (std::shared_ptr<const Template> held = it->second.lock()) return held;
    std::shared_ptr<const Template> made = parse(logicalPath);
    // The map stores only a weak_ptr, so the returned pointer is the sole owner at this point.
    if (made) shared_[std::string(logicalPath)] = made;
    return made;
}

size_t Resources::cachedTemplates() const {
    // Expired entries linger until a later shareTemplate sweeps them, so they are left out: one
    // kept, one held and one expired count as 2.
    return templates_.size() +
           static_cast<size_t>(std::count_if(shared_.begin(), shared_.end(),
                                             [](const auto& e) { return !e.second.expired(); }));
}

}  // namespace engine
