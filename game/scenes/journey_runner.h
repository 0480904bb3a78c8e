#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

#include "engine/platform/date_time.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"
#include "game/core/information_window_data.h"

namespace engine {
class Runtime;
class HttpOperation;
}  // namespace engine

namespace vexor {

/// Drives a whole session headless on simulated time, as fast as the CPU allows, and writes a readable transcript:
/// scene changes, loading progress, information windows with their texts and buttons, texts that appear on screen,
/// and requests sent with their status.
///
/// Each step answers whether it could be made; the first failed step is kept in `failure()` (and written to the
/// transcript), and later steps do nothing. Waits are bounded in simulated seconds. Between frames the runner lets
/// pending HTTP transfers progress for at most a millisecond of real time, so a session against a real server
/// still runs at full speed.
class JourneyRunner {
public:
    JourneyRunner(engine::Runtime& runtime, std::ostream& transcript, double frameSeconds = 1.0 / 60.0);
    ~JourneyRunner();
    JourneyRunner(const JourneyRunner&) = delete;
    JourneyRunner& operator=(const JourneyRunner&) = delete;

    /// Steps frames until `name` is the active scene (with no scene load pending).
    bool WaitForScene(std::string_view name, double maxSeconds = 60);
    /// Steps frames until some shown text contains `fragment` (rich-text tags ignored).
    bool WaitForText(std::string_view fragment, double maxSeconds = 60);
    /// Steps frames until the information window shows a text containing `fragment`.
    bool WaitForWindow(std::string_view fragment, double maxSeconds = 60);
    /// Steps frames until `condition` holds; `what` names it in the transcript.
    bool WaitUntil(const std::function<bool()>& condition, std::string_view what, double maxSeconds = 60);
    /// Presses the button (or toggle) at `path` ("Canvas/Panel/OK").
    bool Press(std::string_view path);
    /// Steps frames until the button (or toggle) at `path` can be pressed, then one more (as a player, who cannot
    /// press a control in the frame it appears, before its behaviours have started), then presses it.
    bool PressWhenReady(std::string_view path, double maxSeconds = 30);
    /// Answers the information window shown now: button 0 is A, 1 is B.
    bool AnswerWindow(int button);
    /// Steps frames until `path` is shown (or, with `shown` false, hidden).
    bool WaitForShown(std::string_view path, bool shown = true, double maxSeconds = 30);
    /// Types into the input field at `path`, then ends the edit.
    bool Type(std::string_view path, std::string_view text);
    /// Sets the local clock (the calendar then runs on with simulated time).
    void SetNow(engine::DateTime now);
    /// Steps frames for `seconds` of simulated time.
    bool Advance(double seconds);
    /// A check of the session's state: when `condition` is false the journey fails with "expected " + `what`.
    bool Expect(bool condition, std::string_view what);
    /// A line of the runner's own (a heading in the transcript).
    void Note(std::string_view text);

    bool ok() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }
    /// Simulated seconds since the runner began.
    double elapsed() const { return elapsed_; }

private:
    void Frame();
    bool Fail(std::string reason);
    void WatchTexts();
    void OnContent(DvSender sender, const DvPayload& e);
    void OnWindowState(DvSender sender, const DvPayload& e);
    void OnLoadingStatus(DvSender sender, const DvPayload& e);
    void OnLoadingPercentage(DvSender sender, const DvPayload& e);
    void Line(const std::string& text);

    engine::Runtime& runtime_;
    std::ostream& out_;
    double frameSeconds_;
    double elapsed_ = 0;
    std::string failure_;
    int sceneCallback_ = 0;
    int httpObserver_ = 0;
    InformationWindowData lastRequest_;
    std::string lastWindowText_;
    std::map<std::string, std::string> shownTexts_;
    int lastPercentBucket_ = -1;
    /// The first word of the last loading status shown, and how many lines with it were held back since.
    std::string statusWord_;
    int statusRepeats_ = 0;
};

}  // namespace vexor
