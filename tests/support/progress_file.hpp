#pragma once

// What a settings file on disk holds, read behind the game's back, and the rules saved progress must keep in
// every state a kill can leave behind.

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace engine::test {

/// The entries of a settings file as text, key -> value, plus what SQLite's integrity check answered.
struct ProgressFile {
    std::string integrity;  // "ok" for a sound file
    std::map<std::string, std::string> entries;

    bool has(const std::string& key) const { return entries.count(key) != 0; }
    /// The entry as a number (0 when absent).
    long long number(const std::string& key) const {
        const auto it = entries.find(key);
        return it == entries.end() ? 0 : std::stoll(it->second);
    }
};

/// Reads `file` read-only, without creating it or its companions' content.
inline ProgressFile readProgressFile(const std::filesystem::path& file) {
    ProgressFile out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        out.integrity = std::string("cannot open: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return out;
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
    if (sqlite3_step(statement) == SQLITE_ROW)
        out.integrity = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    // A file killed before its first commit may hold no table yet: that is simply no progress.
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM entries", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            out.entries[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] =
                reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return out;
}

/// The rules a saved state breaks: a level marked without its diamond count, diamonds banked that no level
/// holds (no diamonds are spent in the runs that use this).
inline std::vector<std::string> progressFaults(const ProgressFile& file) {
    std::vector<std::string> faults;
    if (file.integrity != "ok") faults.push_back("integrity_check: " + file.integrity);
    long long counted = 0;
    for (const auto& [key, value] : file.entries) {
        if (key.rfind("ItemsCountLevel", 0) == 0) counted += std::stoll(value);
        if (key.rfind("ItemsLevel", 0) == 0 && !file.has("ItemsCountLevel" + key.substr(10)))
            faults.push_back(key + " is " + value + " but there is no ItemsCountLevel" + key.substr(10));
    }
    if (file.number("DiamondTotal") != counted)
        faults.push_back("DiamondTotal is " + std::to_string(file.number("DiamondTotal")) +
                         " but the levels hold " + std::to_string(counted));
    return faults;
}

}  // namespace engine::test
