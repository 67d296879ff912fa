#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "engine/log.hpp"

struct sqlite3;

namespace engine {

enum class SqliteAccess;
class FolderLock;

/// The values an int entry can meaningfully hold, both ends included.
struct IntRange {
    int min;
    int max;
};

/// The persistent settings store: typed int / float / string entries by key.
/// Writes are visible at once and become durable at `flush` (one SQLite transaction) or at an orderly close;
/// a kill loses only what was not flushed. Main thread only.
class SettingsStore {
  public:
    /// A store that lives in memory only (nothing is written anywhere).
    SettingsStore();
    /// Opens or creates `<dataDir>/settings.sqlite3`. A damaged or wrong-shaped file is moved aside to
    /// `settings.sqlite3.broken-<time>` and the store starts empty. A sound file that cannot be written (full
    /// disk, read-only file or folder, permissions) is kept and read read-only; a file that cannot be read at
    /// all is kept and the store starts empty. Either way one error line says so, and nothing is saved.
    /// One copy of the game writes a data folder at a time: while another holds it, its progress is shown
    /// read-only and one error line says changes will not be saved.
    explicit SettingsStore(const std::filesystem::path& dataDir);
    /// Commits unflushed writes (an orderly quit) and closes the file.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// Reads an entry; an absent key, or one stored with another type, reads as `fallback`. An int outside
    /// the range `setIntRanges` gives its key reads as the nearest end of that range.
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
    /// Makes every write so far durable in one transaction. A failure is logged (once until a flush works
    /// again) and the writes stay pending; a store that cannot save this session does nothing.
    void flush();

    /// Which int entries have a meaningful range: a hand-edited or damaged file then cannot push the game
    /// past it. The first out-of-range read of each key is logged. Any time; main thread.
    void setIntRanges(std::function<std::optional<IntRange>(std::string_view key)> ranges);

    /// Where a flush stands when the commit hook runs.
    enum class CommitStage {
        Written,    ///< the rows are written inside the open transaction, not yet committed
        Committed,  ///< the transaction is durable
    };
    /// Runs `hook` at each stage of every flush that writes (fault injection by tests and the kill sweep; the
    /// browser copies its data folder to the browser's storage once Committed).
    void setCommitHook(std::function<void(CommitStage)> hook) { commitHook_ = std::move(hook); }

    /// True when flushes reach the file; false in memory, read-only or when the file could not be opened.
    bool saves() const { return db_ && !readOnly_; }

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
    bool open(SqliteAccess access);
    bool openReadOnly();
    void startOverDamaged();
    void close();
    bool writePending();
    /// Records why the file could not be used or written; always returns false.
    bool fail(int rc, const std::string& what);
    /// Records that the file's content is not ours (wrong shape, bad row); always returns false.
    bool fail(const std::string& reason);

    std::unique_ptr<FolderLock> folderLock_;
    std::map<std::string, Value, std::less<>> entries_;
    std::set<std::string, std::less<>> dirty_;
    bool cleared_ = false;
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::string problem_;        // the reason behind the last failed open or flush
    bool inUse_ = false;         // that failure was a lock held elsewhere
    bool damaged_ = false;       // that failure was the file's content: the only reason to move it aside
    bool readOnly_ = false;      // the progress was read but cannot be written this session
    bool flushFailing_ = false;  // the last flush failed and said so; the next failures stay quiet
    std::function<std::optional<IntRange>(std::string_view)> intRanges_;
    mutable LogOnce reportedRanges_;
    std::function<void(CommitStage)> commitHook_;
};

}  // namespace engine
