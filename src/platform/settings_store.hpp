#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

struct sqlite3;

namespace ad {

/// The persistent settings store: typed int / float / string entries by key.
/// Writes are visible at once and become durable at `flush` (one SQLite transaction) or at an orderly close;
/// a kill loses only what was not flushed. Main thread only.
class SettingsStore {
  public:
    /// A store that lives in memory only (nothing is written anywhere).
    SettingsStore();
    /// Opens or creates `<dataDir>/settings.sqlite3`. A file that cannot be opened or read is moved aside to
    /// `settings.sqlite3.broken-<time>` with an error line in the log, and the store starts empty.
    explicit SettingsStore(const std::filesystem::path& dataDir);
    /// Commits unflushed writes (an orderly quit) and closes the file.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// Reads an entry; an absent key, or one stored with another type, reads as `fallback`.
    int getInt(std::string_view key, int fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    std::string getString(std::string_view key, std::string_view fallback = "") const;

    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    /// True when the key holds an entry of any type.
    bool hasKey(std::string_view key) const;
    /// Erases every entry (durable at the next flush).
    void deleteAll();
    /// Makes every write so far durable in one transaction. A failure is logged and the writes stay pending.
    void flush();

    /// The entries as one JSON object: key -> {"kind": "int"|"float"|"string", "value": ...}.
    nlohmann::json toJson() const;
    /// Replaces every entry with those of `entries` (the form `toJson` gives); durable at the next flush.
    /// On a malformed entry nothing changes and the reason is returned.
    std::optional<std::string> replaceWith(const nlohmann::json& entries);

    /// The database file, or empty for an in-memory store.
    const std::filesystem::path& file() const { return file_; }

  private:
    using Value = std::variant<int, float, std::string>;

    template <class T>
    const T* find(std::string_view key) const;
    void set(std::string_view key, Value value);
    bool open();
    void moveAside();
    void close();
    bool writePending();
    /// Records why the file could not be used or written; always returns false.
    bool fail(int rc, const std::string& what);
    bool fail(const std::string& reason);

    std::map<std::string, Value, std::less<>> entries_;
    std::set<std::string, std::less<>> dirty_;
    bool cleared_ = false;
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::string problem_;  // the reason behind the last failed open or flush
    bool inUse_ = false;   // that failure was a lock held elsewhere, not a broken file
};

}  // namespace ad
