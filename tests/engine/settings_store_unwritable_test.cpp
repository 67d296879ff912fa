// A settings file the game cannot write (full disk, read-only file or folder, no permission, another writer)
// is never moved aside or lost: what can be read is shown, and one log line says nothing will be saved.

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/log.hpp"
#include "engine/settings_store.hpp"
#include "support/headless.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kSkip = 77;  // the child could not give up root's power over file permissions

/// How the child process is held back.
struct Limits {
    bool unprivileged = false;       // file permissions apply (root drops to nobody)
    std::optional<rlim_t> fileSize;  // bytes a write may reach: a full disk
};

/// Runs `body` in a child process under `limits` and returns the JSON it reports, or the exit status as
/// {"status": n} when it could not report.
nlohmann::json inChild(const Limits& limits, const std::function<nlohmann::json()>& body) {
    int out[2];
    if (pipe(out) != 0) return {{"status", -1}};
    const pid_t child = fork();
    if (child == 0) {
        // No gtest in here: the child reports through the pipe and leaves without clean-up.
        close(out[0]);
        if (limits.unprivileged && geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(kSkip);
        }
        if (limits.fileSize) {
            std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead of killing us
            const rlimit limit{*limits.fileSize, *limits.fileSize};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(kSkip);
        }
        log().setEcho(false);
        log().clear();
        const std::string report = body().dump();
        if (write(out[1], report.data(), report.size()) != static_cast<ssize_t>(report.size())) _exit(1);
        _exit(0);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty())
        return {{"status", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)}};
    return nlohmann::json::parse(text);
}

std::vector<std::string> errorLines() {
    std::vector<std::string> lines;
    for (const LogLine& line : log().lines())
        if (line.level == LogLevel::Error) lines.push_back(line.text);
    return lines;
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class UnwritableStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log().setEcho(false);
        log().clear();
        // A player's progress, written and closed the ordinary way (no -wal or -shm left beside it).
        SettingsStore store(dir());
        store.setInt("ValueMaxLevel", 9);
        store.setString("ItemsLevel3", "True");
    }
    void TearDown() override {
        restoreModes();
        log().setEcho(true);
    }
    // The modes back to the owner's, so the folder can be looked at and removed by any user.
    void restoreModes() {
        fs::permissions(dir(), fs::perms::owner_all);
        std::error_code ec;
        if (fs::exists(file(), ec)) fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
    }
    const fs::path& dir() const { return temp_.path(); }
    fs::path file() const { return dir() / "settings.sqlite3"; }
    bool nothingSetAside() const {
        for (const auto& entry : fs::directory_iterator(dir()))
            if (entry.path().filename().string().find(".broken-") != std::string::npos) return false;
        return true;
    }

    test::TempDir temp_;
};

struct Unwritable {
    const char* name;
    fs::perms folder;
    fs::perms file;
    Limits limits;
    bool readable;       // the progress can still be shown
    const char* reason;  // a fragment of the one error line
};

void PrintTo(const Unwritable& c, std::ostream* out) {
    *out << c.name;
}

using P = fs::perms;
const Unwritable kUnwritable[] = {
    {"ReadOnlyFolder",
     P::owner_read | P::owner_exec | P::others_read | P::others_exec,
     P(0666),
     {true, {}},
     true,
     "cannot write"},
    {"ReadOnlyFile", P::all, P::owner_read | P::group_read | P::others_read, {true, {}}, true, "read-only"},
    {"NoPermission", P::all, P::none, {true, {}}, false, "cannot open"},
    {"FullDisk", P::all, P(0666), {false, rlim_t{0}}, true, "cannot write"},
};

class UnwritableCaseTest : public UnwritableStoreTest, public ::testing::WithParamInterface<Unwritable> {};

TEST_P(UnwritableCaseTest, KeepsTheFileShowsWhatItHoldsAndSaysSoOnce) {
    const Unwritable& c = GetParam();
    const std::string before = readBytes(file());
    fs::permissions(file(), c.file);
    fs::permissions(dir(), c.folder);

    const nlohmann::json report = inChild(c.limits, [&] {
        SettingsStore store(dir());
        nlohmann::json out = {{"entries", store.toJson()}, {"saves", store.saves()}};
        // The game goes on: writes stay in memory, save points pass without a word.
        store.setInt("ValueMaxLevel", 10);
        store.flush();
        store.flush();
        out["after"] = store.getInt("ValueMaxLevel");
        for (const LogLine& line : log().lines())
            if (line.level == LogLevel::Error) out["errors"].push_back(line.text);
        return out;
    });
    if (report.value("status", 0) == kSkip) GTEST_SKIP() << "cannot drop root's file permissions here";
    ASSERT_TRUE(report.contains("entries")) << report.dump();

    if (c.readable) {
        EXPECT_EQ(report["entries"]["ValueMaxLevel"]["value"], 9);
        EXPECT_EQ(report["entries"]["ItemsLevel3"]["value"], "True");
    } else {
        EXPECT_TRUE(report["entries"].empty()) << report.dump();
    }
    EXPECT_FALSE(report["saves"].get<bool>());
    EXPECT_EQ(report["after"], 10) << "the session keeps its changes in memory";
    ASSERT_EQ(report["errors"].size(), 1u) << report.dump();
    const std::string line = report["errors"][0];
    EXPECT_NE(line.find(file().string()), std::string::npos) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    EXPECT_NE(line.find("will not be saved this session"), std::string::npos) << line;
    EXPECT_EQ(line.find("moved"), std::string::npos) << line;

    // The file is exactly the player's, in its place, and opens as ever once it can be written.
    restoreModes();
    EXPECT_TRUE(nothingSetAside());
    EXPECT_EQ(readBytes(file()), before);
    log().clear();
    SettingsStore store(dir());
    EXPECT_EQ(store.getInt("ValueMaxLevel"), 9);
    EXPECT_TRUE(store.saves());
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Files, UnwritableCaseTest, ::testing::ValuesIn(kUnwritable),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnwritableStoreTest, ADiskThatFillsDuringPlayKeepsChangesPendingUntilASaveWorks) {
    const nlohmann::json report = inChild({}, [&] {
        SettingsStore store(dir());
        nlohmann::json out = {{"saves", store.saves()}};
        const rlimit full{0, RLIM_INFINITY};
        const rlimit room{RLIM_INFINITY, RLIM_INFINITY};
        std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &full);
        store.setInt("ValueMaxLevel", 10);
        store.flush();
        store.setInt("DiamondTotal", 40);
        store.flush();
        out["errorsWhileFull"] = errorLines().size();
        setrlimit(RLIMIT_FSIZE, &room);
        store.flush();
        out["errorsAfter"] = errorLines().size();
        out["log"] = log().lines().back().text;
        return out;
    });
    ASSERT_TRUE(report.contains("saves")) << report.dump();
    EXPECT_TRUE(report["saves"].get<bool>());
    EXPECT_EQ(report["errorsWhileFull"], 1) << "one line for the whole failing stretch";
    EXPECT_EQ(report["errorsAfter"], 1);
    EXPECT_NE(report["log"].get<std::string>().find("again"), std::string::npos) << report.dump();

    SettingsStore store(dir());
    EXPECT_EQ(store.getInt("ValueMaxLevel"), 10);
    EXPECT_EQ(store.getInt("DiamondTotal"), 40);
    EXPECT_EQ(store.getString("ItemsLevel3"), "True");
    EXPECT_TRUE(nothingSetAside());
}

TEST_F(UnwritableStoreTest, AFlushWaitsForAnotherWriterInsteadOfFailing) {
    SettingsStore store(dir());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    store.setInt("ValueMaxLevel", 10);
    store.flush();
    release.join();
    sqlite3_close(other);
    EXPECT_EQ(errorLines(), std::vector<std::string>{});

    SettingsStore reopened(dir());
    EXPECT_EQ(reopened.getInt("ValueMaxLevel"), 10);
}

TEST_F(UnwritableStoreTest, ABrokenFileThatCannotBeMovedIsNotSaidToBe) {
    {
        std::ofstream garbage(file(), std::ios::binary | std::ios::trunc);
        garbage << std::string(4096, 'x');
    }
    fs::permissions(dir(), P::owner_read | P::owner_exec | P::others_read | P::others_exec);
    const nlohmann::json report = inChild({true, {}}, [&] {
        SettingsStore store(dir());
        nlohmann::json out = {{"saves", store.saves()}, {"empty", store.toJson().empty()}};
        for (const std::string& line : errorLines()) out["errors"].push_back(line);
        return out;
    });
    if (report.value("status", 0) == kSkip) GTEST_SKIP() << "cannot drop root's file permissions here";
    ASSERT_TRUE(report.contains("errors")) << report.dump();
    EXPECT_FALSE(report["saves"].get<bool>());
    EXPECT_TRUE(report["empty"].get<bool>());
    bool claimedMoved = false;
    bool saidNotMoved = false;
    for (const auto& line : report["errors"]) {
        claimedMoved |= line.get<std::string>().find("moved it to") != std::string::npos;
        saidNotMoved |= line.get<std::string>().find("could not be moved aside") != std::string::npos;
    }
    EXPECT_FALSE(claimedMoved) << report.dump();
    EXPECT_TRUE(saidNotMoved) << report.dump();
    EXPECT_EQ(readBytes(file()), std::string(4096, 'x'));
}

}  // namespace
}  // namespace engine
