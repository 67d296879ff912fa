// How outside services get their back ends: null defaults until one is installed, one back end per service.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/ads.hpp"
#include "services/back_end.hpp"
#include "services/game_services.hpp"
#include "services/links.hpp"
#include "support/headless.hpp"

namespace engine {
namespace {

// Link back end that records the addresses it is handed and answers with a fixed result. It only
// borrows the list: the opener itself is handed over as a unique_ptr, so the test keeps the vector
// to see what arrived, and that vector must outlive the last openUrl call.
class RecordingOpener : public LinkOpener {
  public:
    explicit RecordingOpener(std::vector<std::string>& into, bool succeeds = true)
        : into_(into), succeeds_(succeeds) {}
    bool openUrl(const std::string& url) override {
        into_.push_back(url);
        return succeeds_;
    }

  private:
    std::vector<std::string>& into_;
    bool succeeds_;
};

using BackEndTest = test::HeadlessTest;

// The fixture installs no services of its own, so the defaults answer here. Creating an ad returns
// null at once, while the calls that take a callback answer in the next frame.
TEST_F(BackEndTest, WithoutABackEndTheServicesDoNothingAndSayNoInALaterFrame) {
    EXPECT_EQ(ads(engine).createBanner("unit", AdSize::SmartBanner, AdPosition::Bottom), nullptr);
    EXPECT_EQ(ads(engine).createInterstitial("unit"), nullptr);
    EXPECT_FALSE(ads(engine).isReady());

    std::optional<ShowResult> video;
    std::optional<bool> signedIn, reported;
    ads(engine).show("rewardedVideo", ShowOptions{[&](ShowResult r) { video = r; }});
    gameServices(engine).authenticate([&](bool ok) { signedIn = ok; });
    gameServices(engine).reportScore(5, "board", [&](bool ok) { reported = ok; });
    // Tests whether the optionals hold a value, not the value itself: even an early answer of
    // false would fail here.
    EXPECT_FALSE(video || signedIn || reported);  // never inside the asking call
    frames(1);
    EXPECT_EQ(video, ShowResult::Failed);
    // An empty optional does not equal false, so this also proves that the callback ran.
    EXPECT_EQ(signedIn, false);
    EXPECT_EQ(reported, false);
    EXPECT_FALSE(gameServices(engine).authenticated());

    // The link default differs from the others: it answers true and notes in the log that nothing
    // was opened.
    EXPECT_TRUE(links(engine).open("https://example.org/"));
    EXPECT_TRUE(log().contains("not opened: https://example.org/"));
}

TEST_F(BackEndTest, AnInstalledBackEndServesAndASecondOneIsRefused) {
    std::vector<std::string> first, second;
    ASSERT_TRUE(installBackEnd<LinkOpener>(engine, std::make_unique<RecordingOpener>(first), "links"));
    EXPECT_FALSE(installBackEnd<LinkOpener>(engine, std::make_unique<RecordingOpener>(second), "links"));
    EXPECT_TRUE(log().contains("links: a back end is already in use"));
    EXPECT_FALSE(installBackEnd<LinkOpener>(engine, nullptr, "links"));

    EXPECT_TRUE(links(engine).open("https://example.org/a"));
    // The installed opener would answer true, so this false comes from the check in front of it,
    // and `first` keeps its single entry.
    EXPECT_FALSE(links(engine).open("file:///etc/passwd"));
    EXPECT_EQ(first, std::vector<std::string>{"https://example.org/a"});
    EXPECT_TRUE(second.empty());
}

TEST_F(BackEndTest, ABackEndThatFailsIsReportedAsAFailure) {
    std::vector<std::string> opened;
    installBackEnd<LinkOpener>(engine, std::make_unique<RecordingOpener>(opened, false), "links");
    // The address is an acceptable one, so false here is the back end's own answer passed on.
    EXPECT_FALSE(links(engine).open("https://example.org/"));
    EXPECT_TRUE(log().contains("the system could not open https://example.org/"));
}

TEST_F(BackEndTest, OnlyAnAbsoluteHttpAddressWithAHostAndNoSpaceOrControlCharacterReachesTheSystem) {
    std::vector<std::string> opened;
    installBackEnd<LinkOpener>(engine, std::make_unique<RecordingOpener>(opened), "links");
    const std::vector<std::string> accepted = {
        "https://example.org/",
        "http://example.org",
        "HTTPS://Example.org:8443/store?id=arrowdash#top",
        "https://user@example.org/a%20b",
        "https://[2001:db8::1]:443/",
    };
    struct Refused {
        // A std::string because one case contains a zero byte, at which a C string would end. That
        // case gives its length, 21: 20 characters up to the slash after the host, then the zero
        // byte.
        std::string url;
        const char* reason;
    };
    const Refused refused[] = {
        {"https://example.org/a b", "space or a control character"},
        {"https://example.org/\n--new-window", "space or a control character"},
        {"https://example.org/\tx", "space or a control character"},
        {std::string("https://example.org/\0x", 21), "space or a control character"},
        {" https://example.org/", "space or a control character"},
        {"https://exa\xc3\xa9mple.org/", "outside ASCII"},
        {"file:///etc/passwd", "only http and https"},
        {"javascript:alert(1)", "only http and https"},
        {"https:example.org", "only http and https"},
        {"//example.org/", "only http and https"},
        {"https:///path", "no host"},
        {"https://user@/", "no host"},
        {"https://example.org:port/", "port is not a number"},
        {"https://exa'mple.org/", "host holds"},
    };
    for (const std::string& url : accepted) {
        SCOPED_TRACE(url);
        EXPECT_TRUE(links(engine).open(url));
    }
    // Compares order and exact spelling, so the address with the upper-case scheme must arrive
    // unchanged.
    EXPECT_EQ(opened, accepted);
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.url);
        // Several cases share a reason, so without clearing, a line left by an earlier case could
        // satisfy the check.
        log().clear();
        EXPECT_FALSE(links(engine).open(r.url));
        EXPECT_TRUE(log().contains(r.reason)) << (log().lines().empty() ? "" : log().lines().back().text);
    }
    EXPECT_EQ(opened, accepted) << "a refused address never reaches the system";
}

}  // namespace
}  // namespace engine
