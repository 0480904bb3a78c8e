#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/date_time.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"
#include "game/core/information_window_data.h"

namespace engine {
class Runtime;
class HttpOperation;
}  // namespace engine

namespace vexor {

/// Drives a whole session headless on simulated time, as fast as the CPU allows, and writes a transcript of what a
/// player experiences: scene changes, loading (one line per phase and per label), information windows with their
/// texts and buttons, texts as they appear (a list of items once, summarised), the presses and choices made, and
/// requests with their status. `verbose` adds object paths, every change of a shown text and loading percentages.
///
/// Simulated time stands still while the network works: before each frame every request and content download under
/// way runs to its end, so each completes in the frame after the one that started it. The same session with the
/// same clock and seed therefore gives the same transcript, byte for byte, however fast the network and the machine
/// are.
///
/// Each step answers whether it could be made; the first failed step is kept in `failure()` (and written to the
/// transcript), and later steps do nothing. Waits are bounded in simulated seconds. A failure names its likely
/// cause too: the last request that failed and the window the game showed last.
class JourneyRunner {
public:
    JourneyRunner(engine::Runtime& runtime, std::ostream& transcript, double frameSeconds = 1.0 / 60.0,
                  bool verbose = false);
    ~JourneyRunner();
    JourneyRunner(const JourneyRunner&) = delete;
    JourneyRunner& operator=(const JourneyRunner&) = delete;

    /// Steps frames until `name` is the active scene (with no scene load pending).
    bool WaitForScene(std::string_view name, double maxSeconds = 60);
    /// Steps frames until some shown text contains `fragment` (rich-text tags ignored).
    bool WaitForText(std::string_view fragment, double maxSeconds = 60);
    /// Steps frames until the information window shows a text containing `fragment`.
    bool WaitForWindow(std::string_view fragment, double maxSeconds = 60);
    /// Some shown text contains `fragment` (with or without its rich-text tags).
    bool Shows(std::string_view fragment) const;
    /// The text (tags included) of the information window shown now; empty when none is shown.
    std::string WindowText() const;
    /// Steps frames until `condition` holds; `what` names it in the transcript.
    bool WaitUntil(const std::function<bool()>& condition, std::string_view what, double maxSeconds = 60);
    /// Presses the button (or toggle) at `path` ("Canvas/Panel/OK"); the transcript names it by its label.
    bool Press(std::string_view path);
    /// Steps frames until the control at `path` can be pressed, then presses it as a choice: the transcript says
    /// "chooses " + `what` ("the robot Unit Beta").
    bool Choose(std::string_view path, std::string_view what, double maxSeconds = 30);
    /// A choice the game made by itself, or one the journey keeps, said in the transcript as a line of its own.
    void Tell(std::string_view text);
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
    bool WaitFor(const std::function<bool()>& condition, const std::function<std::string()>& what, double maxSeconds);
    bool PressAs(std::string_view path, const std::string& line, double maxSeconds);
    std::string LabelOf(const std::string& path) const;
    void WatchTexts();
    void FlushLoadedLabel();
    void OnContent(DvSender sender, const DvPayload& e);
    void OnWindowState(DvSender sender, const DvPayload& e);
    void OnLoadingStatus(DvSender sender, const DvPayload& e);
    void OnLoadingPercentage(DvSender sender, const DvPayload& e);
    void Line(const std::string& text);
    std::string Path(const std::string& path) const;

    engine::Runtime& runtime_;
    std::ostream& out_;
    double frameSeconds_;
    bool verbose_;
    double elapsed_ = 0;
    std::string failure_;
    int sceneCallback_ = 0;
    int httpObserver_ = 0;
    InformationWindowData lastRequest_;
    std::string lastWindowText_;
    /// The last request when it failed ("the request cid 10001 registration failed (...)"), and the text of the
    /// window shown now.
    std::string lastFailedRequest_;
    std::string lastWindow_;
    std::map<std::string, std::string> shownTexts_;
    /// Lists already summarised (by their place and items), so that a list shown again is not repeated.
    std::set<std::string> listsTold_;
    int lastPercentBucket_ = -1;
    std::string lastStatus_;
    /// The labels the loading scene loads now, the one whose assets are being prepared, and how many of them so far.
    std::vector<std::string> loadLabels_;
    std::string loadingLabel_;
    int loadingCount_ = 0;
};

}  // namespace vexor
