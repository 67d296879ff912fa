// The desktop's web address handler: with no xdg-open to hand an address to, opening fails (and the game
// says so) instead of passing it to a process that can only fail unseen.

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "backends/sdl/link_opener.hpp"
#include "support/headless.hpp"

namespace engine::test {
namespace {

/// Sets PATH for the test's life.
class PathSwap {
  public:
    explicit PathSwap(const std::string& path) {
        if (const char* old = std::getenv("PATH")) old_ = old;
        setenv("PATH", path.c_str(), 1);
    }
    ~PathSwap() {
        if (old_) {
            setenv("PATH", old_->c_str(), 1);
        } else {
            unsetenv("PATH");
        }
    }

  private:
    std::optional<std::string> old_;
};

TEST(LinkOpener, NoHandlerOnThePathFails) {
    TempDir empty;
    for (const std::string& path : {empty.path().string(), std::string(), std::string("::")}) {
        SCOPED_TRACE("PATH=" + path);
        PathSwap swap(path);
        sdl::LinkOpener opener;
        EXPECT_FALSE(opener.openUrl("https://arrowdash.test/"));
    }
}

}  // namespace
}  // namespace engine::test
