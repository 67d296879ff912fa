#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

/// A parsed template: a JSON hierarchy of objects and components, and the resource path it came from.
struct Template {
    Template(std::string path, nlohmann::json root);
    /// A deep copy.
    Template(const Template& other);
    ~Template();

    std::string path;  // logical path, e.g. "Prefabs/Level7"
    /// The parsed hierarchy; lives as long as the template.
    const nlohmann::json& root() const { return *root_; }
    /// The template's root object name.
    std::string name() const;

  private:
    std::unique_ptr<nlohmann::json> root_;  // held apart so this header needs only json_fwd.hpp
};

/// The game's resources under `assets/resources/`, by logical path ("Levels/Level1/Level7" is the file
/// `Levels/Level1/Level7.json`). Unsafe or missing paths return nothing, with an error line in the log.
class Resources {
  public:
    /// `overlay`, when not empty, is a second folder whose files take precedence over those of `root` (test
    /// fixtures and local content on top of the shipped resources).
    explicit Resources(std::filesystem::path root, std::filesystem::path overlay = {})
        : root_(std::move(root)), overlay_(std::move(overlay)) {}

    /// True for a relative path with no "..", no leading '/', no backslash and no NUL; `why` says what is
    /// wrong.
    static bool isSafePath(std::string_view logicalPath, std::string* why = nullptr);

    /// The text at `logicalPath` (with ".json" added), or nothing.
    std::optional<std::string> loadText(std::string_view logicalPath) const;
    /// The template at `logicalPath`, parsed once and kept for the life of this object; nullptr when missing
    /// or not valid JSON.
    const Template* loadTemplate(std::string_view logicalPath);
    /// The template at `logicalPath` for as long as a holder keeps it (a level's, large and needed only while
    /// the level is in the scene): holders share one parsed copy, and once the last lets go it is dropped
    /// (the next use parses it again). One kept by loadTemplate is that one. nullptr when missing or broken.
    std::shared_ptr<const Template> shareTemplate(std::string_view logicalPath);
    /// With `on`, shareTemplate also keeps the last few templates it parsed for the process, for every
    /// engine that shares them too, after their last holder let go (a file that changed is parsed again):
    /// for runs that play level after level in fresh engines, where one engine parses what the next one
    /// needs. Off, the default, a template nobody holds is dropped.
    void shareAcrossEngines(bool on) { acrossEngines_ = on; }
    /// Parsed templates in memory (kept, and shared ones still held).
    size_t cachedTemplates() const;
    /// A file under the resources folder by a relative path with its extension ("Sprites/arrow.png").
    std::optional<std::filesystem::path> file(std::string_view relativePath) const;

    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& overlay() const { return overlay_; }
    /// Forgets cached templates (after content changed on disk).
    void clearCache() {
        templates_.clear();
        shared_.clear();
    }

  private:
    /// Reads and parses a template; nullptr (logged) when missing or not a JSON object.
    std::unique_ptr<Template> parse(std::string_view logicalPath) const;

    std::filesystem::path root_;
    std::filesystem::path overlay_;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
    std::map<std::string, std::weak_ptr<const Template>, std::less<>> shared_;
    bool acrossEngines_ = false;
};

}  // namespace engine
