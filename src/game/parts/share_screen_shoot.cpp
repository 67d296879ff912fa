#include "game/parts/share_screen_shoot.hpp"

#include <chrono>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "services/android_bridge.hpp"
#include "services/screen_capture.hpp"

namespace engine {

namespace {

constexpr std::string_view kIntent = "android.content.Intent";

}  // namespace

void ShareScreenShoot::awake() {
    defineAction("ButtonShare", [this] { ButtonShare(); });
    if (!buttonShare)
        log().error("ShareScreenShoot on '" + object().path() + "': no buttonShare image to hide");
}

void ShareScreenShoot::onDisable() {
    // Deactivation ends the sequence where it stands; the next press must be able to start a new one.
    if (_isProcessing) finish();
}

void ShareScreenShoot::ButtonShare() {
    // Hidden before this frame is drawn, so the button (and the last notice) are not in the picture.
    setButtonShown(false);
    hideNotice();
    if (_isProcessing) return;
    startSequence(ShareScreenshot());
}

Sequence ShareScreenShoot::ShareScreenshot() {
    _isProcessing = true;
    co_await endOfFrame();

    const std::vector<uint8_t> png = screenCapture(engine()).capturePng();
    const std::filesystem::path& folder = persistentDataPath(engine());
    // The name comes from the clock alone; two shares in one second write the same file.
    const std::string name = formatLocalTime(std::chrono::system_clock::now(), "yyyy-MM-dd-HHmmss") + ".png";
    const std::filesystem::path file = folder / name;
    if (png.empty()) {
        fail("the screen capture", file);
        co_return;
    }
    if (folder.empty()) {
        fail("finding the data folder (this run keeps no files)", name);
        co_return;
    }
    if (!writeAllBytes(file, png)) {
        fail("writing the picture", file);
        co_return;
    }
    // Without Android there is nobody to hand the picture to: the file is the whole share.
    if (AndroidBridge* android = androidBridge(engine())) {
        if (!sendRequest(*android, file)) co_return;
    } else {
        showNotice("Picture saved:\n" + file.string());
    }
    finish();
}

bool ShareScreenShoot::sendRequest(AndroidBridge& android, const std::filesystem::path& file) {
    const std::string uri = "file://" + std::filesystem::absolute(file).string();
    AndroidObject intent;
    // Puts `value` under the key held by the request class's static field `field`.
    auto putExtra = [&](std::string_view field, const AndroidValue& value) {
        const auto key = android.staticField(kIntent, field);
        return key && android.call(intent, "putExtra", {*key, value});
    };
    auto setType = [&](const char* type) {
        return android.call(intent, "setType", {std::string(type)}).has_value();
    };
    // The request's type ends as "image/jpeg": the second setType replaces the first.
    const std::pair<const char*, std::function<bool()>> steps[] = {
        {"1 (create android.content.Intent)",
         [&] {
             intent = android.create(kIntent);
             return intent != nullptr;
         }},
        {"2 (setAction ACTION_SEND)",
         [&] {
             const auto action = android.staticField(kIntent, "ACTION_SEND");
             return action && android.call(intent, "setAction", {*action});
         }},
        {"3 (putExtra EXTRA_STREAM)",
         [&] {
             const auto parsed = android.callStatic("android.net.Uri", "parse", {uri});
             return parsed && putExtra("EXTRA_STREAM", *parsed);
         }},
        {"4 (setType text/plain)", [&] { return setType("text/plain"); }},
        {"5 (putExtra EXTRA_TEXT)", [&] { return putExtra("EXTRA_TEXT", mensaje); }},
        {"6 (putExtra EXTRA_SUBJECT)", [&] { return putExtra("EXTRA_SUBJECT", std::string("SUBJECT")); }},
        {"7 (setType image/jpeg)", [&] { return setType("image/jpeg"); }},
        {"8 (startActivity)",
         [&] {
             const AndroidObject activity = android.currentActivity();
             return activity && android.call(activity, "startActivity", {intent});
         }},
    };
    for (const auto& [name, step] : steps) {
        if (!step()) {
            fail(std::string("the send request, step ") + name, file);
            return false;
        }
    }
    return true;
}

void ShareScreenShoot::fail(const std::string& step, const std::filesystem::path& file) {
    log().error("ShareScreenShoot: " + step + " failed; " + file.string() + " was not shared");
    showNotice("The picture could not be shared.");
    finish();
}

void ShareScreenShoot::finish() {
    _isProcessing = false;
    setButtonShown(true);
}

void ShareScreenShoot::setButtonShown(bool shown) {
    if (Image* image = buttonShare.get()) image->setEnabled(shown);
}

void ShareScreenShoot::showNotice(const std::string& message) {
    if (!notice || !noticeText) return;
    noticeText->setText(message);
    notice->setActive(true);
    stopSequence(noticeTimer_);
    noticeTimer_ = startSequence(hideNoticeLater());
}

void ShareScreenShoot::hideNotice() {
    stopSequence(noticeTimer_);
    if (notice) notice->setActive(false);
}

Sequence ShareScreenShoot::hideNoticeLater() {
    co_await wait(noticeSeconds);
    if (notice) notice->setActive(false);
}

}  // namespace engine
