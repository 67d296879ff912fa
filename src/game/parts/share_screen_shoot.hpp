#pragma once

#include <filesystem>
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/sequence.hpp"

namespace engine {

class AndroidBridge;
class Image;
class Text;

/// The share button's behaviour: captures the screen once the frame is drawn, saves it as a PNG file named
/// after the local time in the application's data folder, and on Android hands the file and `mensaje` to
/// another app in a send request. Without Android only the file is written.
class ShareScreenShoot : public Component {
  private:
    /// A share is under way: further presses start nothing.
    bool _isProcessing = false;

  public:
    /// The share button's image; disabled (and so absent from the picture) while a share runs.
    Ref<Image> buttonShare;
    /// The text sent with the picture.
    std::string mensaje;
    /// Shown for `noticeSeconds` when the picture stays a file (no app to hand it to, as on the desktop):
    /// `noticeText` names the file; or when a share fails. Hidden again by the next press, before its
    /// capture.
    Ref<SceneObject> notice;
    Ref<Text> noticeText;
    float noticeSeconds = 3;

    /// Defines the action "ButtonShare".
    void awake() override;
    /// A sequence cut short by deactivation leaves the button usable again.
    void onDisable() override;

    /// The share button: hides the button and starts a share unless one is under way.
    void ButtonShare();
    /// Captures at the end of this frame, writes the file, sends the request, then shows the button again.
    Sequence ShareScreenshot();

    bool processing() const { return _isProcessing; }

  private:
    /// Builds and starts the send request for `file`; false (logged, naming the step) when a call failed.
    bool sendRequest(AndroidBridge& android, const std::filesystem::path& file);
    /// Logs why the share at `step` failed and makes the button usable again.
    void fail(const std::string& step, const std::filesystem::path& file);
    void finish();
    void setButtonShown(bool shown);
    /// Shows `message` on the notice for `noticeSeconds`.
    void showNotice(const std::string& message);
    void hideNotice();
    Sequence hideNoticeLater();

    SequenceId noticeTimer_ = 0;
};

}  // namespace engine
