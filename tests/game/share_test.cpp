/*
 * Drives the share button of the game-over panel from a press to its results: a PNG in a temporary
 * data folder, then either an Android send request or an on-screen notice. The fixture brings up
 * the real game scene, an offscreen camera stands in as the screen capture, and a recording bridge
 * can be added to log the Android calls as text. A press only starts a share; the capture, the
 * file and the request come with the next frame, so the tests press, run one frame and then look
 * at the folder, the log and the recorded calls.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "backends/sdl/capture.hpp"
#include "backends/sdl/offscreen_camera.hpp"
#include "engine/files.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/parts/share_screen_shoot.hpp"
#include "game/rules/progress.hpp"
#include "services/android_bridge.hpp"
#include "services/screen_capture.hpp"
#include "support/game_scene.hpp"
#include "support/headless.hpp"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// A stand-in for the Android side that writes down every call it gets. Objects are their names; static fields
// answer the values Android gives them. `failOn` makes the call of that method fail.
class RecordingBridge : public AndroidBridge {
  public:
    // One line of text per call, in call order. Tests compare these lines as they are, so a change
    // to the wording in the methods below changes what the tests must expect.
    std::vector<std::string> calls;
    std::string failOn;

    AndroidObject create(std::string_view className) override {
        calls.push_back("create " + std::string(className));
        // An unexpected class still yields an object, named "?", so the mistake shows up in the
        // compared text instead of as a null.
        return object(className == "android.content.Intent" ? "Intent" : "?");
    }
    std::optional<AndroidValue> staticField(std::string_view className, std::string_view field) override {
        calls.push_back("field " + std::string(className) + "." + std::string(field));
        if (className != "android.content.Intent") return std::nullopt;
        if (field == "ACTION_SEND") return AndroidValue{std::string("android.intent.action.SEND")};
        // Builds the value from the field's name: substr(6) drops "EXTRA_", so EXTRA_STREAM
        // answers "android.intent.extra.STREAM".
        if (field.starts_with("EXTRA_"))
            return AndroidValue{"android.intent.extra." + std::string(field.substr(6))};
        return std::nullopt;
    }
    std::optional<AndroidValue> callStatic(std::string_view className, std::string_view method,
                                           const std::vector<AndroidValue>& args) override {
        calls.push_back("static " + std::string(className) + "." + std::string(method) + describe(args));
        if (className == "android.net.Uri" && method == "parse") return AndroidValue{object("Uri")};
        return std::nullopt;
    }
    std::optional<AndroidValue> call(const AndroidObject& target, std::string_view method,
                                     const std::vector<AndroidValue>& args) override {
        // Recorded before the failure check, so a call that is made to fail still appears in the
        // list.
        calls.push_back("call " + name(target) + "." + std::string(method) + describe(args));
        if (method == failOn) return std::nullopt;
        // An empty value inside a filled optional means the call worked and returned nothing;
        // nullopt is kept for failure.
        return AndroidValue{};
    }
    AndroidObject currentActivity() override {
        calls.push_back("activity");
        return object("Activity");
    }

    /// Only what the request is made of: its creation and the methods called on objects.
    std::vector<std::string> requestSteps() const {
        // Field reads, static calls and the activity lookup are left out, so the order in which
        // the arguments are prepared does not matter to a comparison, while the order of the steps
        // does.
        std::vector<std::string> steps;
        for (const std::string& c : calls)
            if (c.starts_with("create ") || c.starts_with("call ")) steps.push_back(c);
        return steps;
    }

  private:
    // The handle is a shared string holding the object's name. name() casts the pointer straight
    // back to a string, so it may only be given handles made here, or null.
    static AndroidObject object(std::string_view name) { return std::make_shared<std::string>(name); }
    static std::string name(const AndroidObject& o) {
        return o ? *static_cast<std::string*>(o.get()) : "null";
    }
    static std::string describe(const std::vector<AndroidValue>& args) {
        std::string out = "(";
        for (size_t i = 0; i < args.size(); ++i) {
            if (i) out += ", ";
            // Text is quoted and objects are not, so the string "Uri" and the object Uri read
            // differently. A value of another type adds nothing between the commas.
            if (auto* text = std::get_if<std::string>(&args[i])) out += '"' + *text + '"';
            if (auto* o = std::get_if<AndroidObject>(&args[i])) out += name(*o);
            if (std::holds_alternative<std::monostate>(args[i])) out += "nothing";
        }
        return out + ")";
    }
};

// Holds the folder in a base class of its own because bases are built in the order they are
// listed. ShareTest names it before GameTest, so the path exists when GameTest's constructor needs
// it, and the folder outlives the engine at destruction. As a plain member of ShareTest it would
// be built too late.
struct DataFolder {
    TempDir data;
};

// The real game scene with its data folder on disk and the headless screen as the screen capture, on the
// game-over panel of a small level.
class ShareTest : protected DataFolder, public GameTest {
  protected:
    ShareTest() : GameTest(withData(data.path())) {}

    // Keeps the usual game test options and changes the data folder alone. It is static because it
    // runs before the fixture's own members exist.
    static Engine::Options withData(const fs::path& folder) {
        Engine::Options o = GameTest::options();
        o.dataDir = folder;
        return o;
    }

    void SetUp() override {
        camera.installCapture();
        enterQuietLevel();
        UIManager::_instance->GameOverShow();
        // The panel gets time to come up before the button is checked; a press would mean nothing
        // while the button is inactive.
        run(1.5f);
        ASSERT_TRUE(shareButton().isActiveAndEnabled());
        // Messages from loading and from entering the level must not count in anyError() or
        // logged().
        log().clear();
    }

    /// Captures through the headless screen, noting whether the share button was drawn.
    void recordCaptures() {
        // Replaces the capturer that SetUp installed. The button's state is read at the moment of
        // capture, and the raw picture is kept for pixel comparison while the encoded copy goes on
        // to the share.
        screenCapture(engine).setCapturer([this] {
            buttonShownAtCapture.push_back(shareImage().enabled());
            sdl::RgbImage picture = camera.capture();
            captured.push_back(picture);
            return sdl::encodePng(picture);
        });
    }

    Button& shareButton() { return *object("LevelCanvas/GameOverPanel/Card/Share").getComponent<Button>(); }
    // Sharing hides the button by disabling this image, so the tests watch its enabled flag and
    // not the object's active state.
    Image& shareImage() { return *shareButton().object().getComponent<Image>(); }
    ShareScreenShoot& share() {
        return *object("Managers/ShareScreenShoot").getComponent<ShareScreenShoot>();
    }
    // The engine owns the bridge; the returned reference lets a test read the calls and set
    // failures. Install it before the press whose request is to be recorded.
    RecordingBridge& installBridge() { return engine.addSystem(std::make_unique<RecordingBridge>()); }

    std::vector<fs::path> pictures() const {
        std::vector<fs::path> found;
        // Looks at the top level of the folder, in no particular order. The iterator throws when
        // the path is not a folder, so the unwritable folder test does without this method.
        for (const auto& entry : fs::directory_iterator(data.path()))
            if (entry.path().extension() == ".png") found.push_back(entry.path());
        return found;
    }
    // Uses the same pattern as the picture's file name. The fields run from year to second with
    // fixed widths, so comparing two such strings as text also compares their times.
    static std::string now() {
        return formatLocalTime(std::chrono::system_clock::now(), "yyyy-MM-dd-HHmmss");
    }
    bool anyError() const { return log().count(LogLevel::Error) > 0; }

    sdl::OffscreenCamera camera{engine};
    std::vector<bool> buttonShownAtCapture;
    std::vector<sdl::RgbImage> captured;
};

struct PngHeader {
    uint32_t width = 0, height = 0;
    // Minus one marks a header that could not be read, since 0 is a valid PNG colour type.
    int bitDepth = 0, colourType = -1;
};

PngHeader readPngHeader(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // 33 bytes cover the 8-byte signature and the whole IHDR chunk: length 4, type 4, data 13 and
    // checksum 4. The data therefore starts at 16, with the width, and the height follows at 20.
    std::vector<unsigned char> bytes(33);
    in.read(reinterpret_cast<char*>(bytes.data()), 33);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // A file shorter than 33 bytes leaves the stream failed, and the default header comes back,
    // which matches none of the expected values.
    if (!in || !std::equal(signature, signature + 8, bytes.begin()) ||
        std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR")
        return {};
    auto be32 = [&](int at) {
        // Each byte is widened to unsigned before the shift, as a high byte shifted by 24 would
        // not fit a signed int. Bytes 0, 0, 2, 28 give 2 * 256 + 28 = 540.
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
               bytes[at + 3];
    };
    return {be32(16), be32(20), bytes[24], bytes[25]};
}

// Pixels of `a` and `b` in the box that differ clearly in some channel.
int differingPixels(const sdl::RgbImage& a, const sdl::RgbImage& b, int left, int top, int right,
                    int bottom) {
    int count = 0;
    // Right and bottom are exclusive, and the box is not clipped, so it must lie inside both
    // pictures.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            for (int c = 0; c < 3; ++c)
                if (std::abs(a.at(x, y)[c] - b.at(x, y)[c]) > 24) {
                    // The break counts a pixel once even if several channels differ. A difference
                    // of 24 is still ignored; 25 counts.
                    ++count;
                    break;
                }
    return count;
}

TEST_F(ShareTest, APressWritesOneScreenSizedPngNamedByTheLocalTimeWithoutTheButtonInIt) {
    recordCaptures();
    const std::string before = now();
    ASSERT_TRUE(shareButton().press());
    EXPECT_FALSE(shareImage().enabled());  // hidden before this frame is drawn
    EXPECT_TRUE(share().processing());
    frames(1);
    const std::string after = now();

    EXPECT_EQ(buttonShownAtCapture, std::vector<bool>{false});
    const std::vector<fs::path> files = pictures();
    ASSERT_EQ(files.size(), 1u);
    const std::string stem = files[0].stem().string();
    EXPECT_TRUE(std::regex_match(files[0].filename().string(), std::regex(R"(\d{4}-\d\d-\d\d-\d{6}\.png)")))
        << files[0];
    // The clock may move to the next second during the frame, so the name is checked against a
    // range and not for equality with one time.
    EXPECT_LE(before, stem);
    EXPECT_LE(stem, after);
    const PngHeader header = readPngHeader(files[0]);
    EXPECT_EQ(header.width, static_cast<uint32_t>(camera.width()));
    EXPECT_EQ(header.height, static_cast<uint32_t>(camera.height()));
    EXPECT_EQ(header.bitDepth, 8);
    EXPECT_EQ(header.colourType, 2);  // truecolour, no alpha

    // Done: the button is back and the picture differs from the screen exactly where the button is drawn.
    EXPECT_TRUE(shareImage().enabled());
    EXPECT_FALSE(share().processing());
    EXPECT_FALSE(anyError()) << log().lines().back().text;
    // The notice that follows the share (below) is not what this compares.
    share().notice->setActive(false);
    // Asks the camera directly, past the recording capturer, so `captured` still holds just the
    // shared picture.
    const sdl::RgbImage withButton = camera.capture();
    // The button: card (110, 420) + (690, 40), 110 canvas pixels square; half a screen pixel per canvas
    // pixel.
    EXPECT_GT(differingPixels(captured[0], withButton, 400, 230, 455, 285), 200);
    // The button covers rows (420 + 40) / 2 = 230 up to 230 + 55 = 285. These two strips span the
    // full width and stop 5 pixels short of it on either side, which leaves room for soft edges.
    EXPECT_EQ(differingPixels(captured[0], withButton, 0, 0, 540, 225), 0);
    EXPECT_EQ(differingPixels(captured[0], withButton, 0, 290, 540, 960), 0);
}

TEST_F(ShareTest, WithoutAndroidANoticeNamesTheFileForAWhileAndIsNotInTheNextPicture) {
    recordCaptures();
    ASSERT_TRUE(shareButton().press());
    frames(1);
    const std::vector<fs::path> files = pictures();
    ASSERT_EQ(files.size(), 1u);
    SceneObject& notice = *share().notice;
    ASSERT_TRUE(notice.activeInHierarchy()) << "no word of where the picture went";
    EXPECT_NE(share().noticeText->text().find(files[0].string()), std::string::npos)
        << share().noticeText->text();

    // A second share within the notice's time: the notice is not in the picture, and shows again after.
    run(share().noticeSeconds / 2);
    ASSERT_TRUE(notice.activeInHierarchy());
    ASSERT_TRUE(shareButton().press());
    // The press itself takes the old notice down, before the frame that is captured gets drawn.
    EXPECT_FALSE(notice.activeInHierarchy());
    frames(1);
    EXPECT_TRUE(notice.activeInHierarchy());
    // Long enough for the first notice's time to run out while the second's has not. With 4
    // seconds, the first would end 2 seconds after the second share, and this check comes at 3.8.
    // The 0.4 seconds that follow then pass the second's end.
    run(share().noticeSeconds - 0.2f);
    EXPECT_TRUE(notice.activeInHierarchy()) << "the first notice's timer hid the second";
    run(0.4f);
    EXPECT_FALSE(notice.activeInHierarchy());
}

TEST_F(ShareTest, WithAndroidNoNoticeShows) {
    installBridge();
    ASSERT_TRUE(shareButton().press());
    frames(1);
    EXPECT_FALSE(share().notice->activeInHierarchy());
}

TEST_F(ShareTest, ASecondPressDuringAShareStartsNothingAndTheButtonComesBackAfter) {
    recordCaptures();
    ASSERT_TRUE(shareButton().press());
    // The button accepts this press too; it is the share in progress that ignores it.
    ASSERT_TRUE(shareButton().press());
    EXPECT_FALSE(shareImage().enabled());
    frames(1);
    EXPECT_EQ(captured.size(), 1u);
    EXPECT_EQ(pictures().size(), 1u);
    EXPECT_TRUE(shareImage().enabled());

    // Once the share is done a new press shares again.
    ASSERT_TRUE(shareButton().press());
    frames(1);
    // Counts captures and not files, because names go down to the second and two quick shares
    // could get the same one.
    EXPECT_EQ(captured.size(), 2u);
    EXPECT_EQ(buttonShownAtCapture, (std::vector<bool>{false, false}));
    EXPECT_TRUE(shareImage().enabled());
    EXPECT_FALSE(anyError());
}

TEST_F(ShareTest, WithAndroidTheSendRequestCarriesTheFileTheMessageAndTheSubject) {
    RecordingBridge& android = installBridge();
    ASSERT_TRUE(shareButton().press());
    EXPECT_TRUE(android.calls.empty());  // nothing before the frame is drawn
    frames(1);

    const std::vector<fs::path> files = pictures();
    ASSERT_EQ(files.size(), 1u);
    // The path is made absolute, since the request must name the file without depending on the
    // working directory.
    const std::string uri = "file://" + fs::absolute(files[0]).string();
    EXPECT_EQ(android.requestSteps(),
              (std::vector<std::string>{
                  "create android.content.Intent",
                  "call Intent.setAction(\"android.intent.action.SEND\")",
                  "call Intent.putExtra(\"android.intent.extra.STREAM\", Uri)",
                  "call Intent.setType(\"text/plain\")",
                  "call Intent.putExtra(\"android.intent.extra.TEXT\", \"" + share().mensaje + "\")",
                  "call Intent.putExtra(\"android.intent.extra.SUBJECT\", \"SUBJECT\")",
                  "call Intent.setType(\"image/jpeg\")",
                  "call Activity.startActivity(Intent)",
              }));
    // The steps above show the address only as the object Uri, and static calls are filtered out
    // of them, so the path itself is checked in the full list.
    EXPECT_NE(std::find(android.calls.begin(), android.calls.end(),
                        "static android.net.Uri.parse(\"" + uri + "\")"),
              android.calls.end());
    // Pins the default text. The comparison above reads `mensaje` itself and would accept any
    // wording.
    EXPECT_EQ(share().mensaje, "I'm playing arrowdash! Can you beat my level?");
    EXPECT_TRUE(shareImage().enabled());
    EXPECT_FALSE(anyError());
}

TEST_F(ShareTest, AnUnsetMessageSendsTheEmptyText) {
    RecordingBridge& android = installBridge();
    share().mensaje.clear();
    ASSERT_TRUE(shareButton().press());
    frames(1);
    const std::vector<std::string> steps = android.requestSteps();
    // An empty message drops no step, so the text is still the fifth of eight. The size check also
    // guards the index below.
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps[4], "call Intent.putExtra(\"android.intent.extra.TEXT\", \"\")");
}

TEST_F(ShareTest, AFailedAndroidCallIsLoggedAndThePlayerCanTryAgain) {
    RecordingBridge& android = installBridge();
    android.failOn = "startActivity";
    ASSERT_TRUE(shareButton().press());
    frames(1);
    ASSERT_EQ(pictures().size(), 1u);
    // Steps are numbered from 1 in the order of requestSteps(), with creating the Intent as step
    // 1, so startActivity is the eighth. The picture was written before that and stays on disk.
    EXPECT_TRUE(logged("step 8 (startActivity) failed"));
    EXPECT_TRUE(logged(pictures()[0].string()));
    EXPECT_TRUE(shareImage().enabled());
    EXPECT_FALSE(share().processing());

    // Clears the failure, the calls and the log together, so the checks below see the second try
    // alone.
    android.failOn.clear();
    android.calls.clear();
    log().clear();
    ASSERT_TRUE(shareButton().press());
    frames(1);
    EXPECT_EQ(android.requestSteps().size(), 8u);
    EXPECT_FALSE(anyError());
}

TEST_F(ShareTest, AnUnwritableDataFolderIsLoggedAndThePlayerCanTryAgain) {
    RecordingBridge& android = installBridge();
    // A plain file where the folder was: nothing can be written under it, whoever runs the test.
    fs::remove_all(data.path());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // press.
    std::ofstream(data.path()) << "not a folder";
    ASSERT_TRUE(shareButton().press());
    frames(1);

    EXPECT_TRUE(logged("writing the picture failed"));
    EXPECT_TRUE(logged(data.path().string()));
    // The request depends on a written file, so a failed write must stop the share before the
    // bridge is touched.
    EXPECT_TRUE(android.calls.empty());
    EXPECT_TRUE(shareImage().enabled());
    EXPECT_FALSE(share().processing());
    // Puts a folder back at the path, so the teardown of the engine and of the temporary folder
    // finds what it started with.
    fs::remove(data.path());
    fs::create_directories(data.path());
}

}  // namespace
}  // namespace engine::test
