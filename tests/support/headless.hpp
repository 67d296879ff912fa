#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace engine::test {

inline constexpr float kFrame = 1.0f / 60.0f;

/// A headless engine with an in-memory store and a quiet log, for one test.
class HeadlessTest : public ::testing::Test {
  protected:
    explicit HeadlessTest(std::filesystem::path assets = ARROWDASH_TEST_FIXTURES) : engine(options(assets)) {
        log().setEcho(false);
        log().clear();
    }
    ~HeadlessTest() override { log().setEcho(true); }

    static Engine::Options options(std::filesystem::path assets) {
        Engine::Options o;
        o.assetsDir = std::move(assets);
        return o;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) engine.frame(kFrame);
    }

    /// Notes written by test components; declared before the engine so it outlives every object.
    std::vector<std::string> journal;
    Engine engine;
};

/// A fresh folder under the system temp folder, removed with the object.
class TempDir {
  public:
    TempDir() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("arrowdash-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace engine::test
