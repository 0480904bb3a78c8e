/*
 * Plays the game as a scripted player and writes a transcript stamped with simulated time. Steps
 * that wait advance the game through Frame, while presses and typing act on the visible UI. The
 * first failure is kept, and from then on such steps return false at once, so a script can run on
 * without checking each one. Meanwhile observers turn scene loads, windows, loading progress and
 * finished requests into lines, and WatchTexts compares the visible texts after each frame. The
 * latest failed request and the open window are remembered, to be named as likely causes in the
 * failure line.
 */
#include "game/scenes/journey_runner.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "engine/assets/asset_catalogue.h"
#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_input_field.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_text.h"
#include "engine/web/http_client.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/core/information_window_behaviour.h"
#include "game/loading/loading_label_table.h"

namespace vexor {
namespace {

// Keeps a told text on one line of the transcript: markup is dropped and each line break becomes a
// space.
std::string Plain(const std::string& text) {
    std::string plain = engine::StripRichText(text);
    for (char& c : plain)
        if (c == '\n') c = ' ';
    return plain;
}

bool IsWindowPath(const std::string& path) { return path.find("InformationWindow/") != std::string::npos; }

/// The loading curtain's percentage and status: the loading lines tell them.
bool IsProgressPath(const std::string& path) {
    return path.ends_with("Curtain/Panel/Percentage") || path.ends_with("Curtain/Panel/Status");
}

/// The longest a frame waits for the network (real time) before simulated time moves on regardless: beyond every
/// request's own timeout, so a request always ends first.
constexpr std::chrono::seconds kNetworkWait{120};

/// Lists: at least this many items side by side (fewer are a menu, whose labels are told one by one).
constexpr std::size_t kListItems = 10;
/// How many of a list's items a summary names.
constexpr std::size_t kListNamed = 3;

/// A text with a word in it, as opposed to a number, a time or a percentage that changes in place.
bool IsMessage(const std::string& text) {
    // Two letters make a message: "12:30" has none and "5 s" has one, so neither counts, while
    // "OK" does. A byte above 127 counts as a letter, so a single accented letter, two bytes in
    // UTF-8, is enough. The cast is needed because isalpha must not be given a negative value.
    int letters = 0;
    for (const char c : text)
        if (std::isalpha(static_cast<unsigned char>(c)) || (static_cast<unsigned char>(c) & 0x80)) ++letters;
    return letters >= 2;
}

std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// Where a label's item sits in a list, the same for every item of the list: the item's parent with page numbers
/// made alike ("Canvas/Panel/Pages/Content/Page#").
std::string ListPlace(const std::string& path) {
    // Going up twice drops the label and its item. Each run of digits then becomes one "#", so
    // "Content/Page3/Item1/Name" and "Content/Page12/Item7/Name" both give "Content/Page#" and
    // count as one list across pages.
    std::string place = ParentOf(ParentOf(path));
    std::string alike;
    for (std::size_t i = 0; i < place.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(place[i]))) {
            if (alike.empty() || alike.back() != '#') alike += '#';
        } else {
            alike += place[i];
        }
    }
    return alike;
}

}  // namespace

JourneyRunner::JourneyRunner(engine::Runtime& runtime, std::ostream& transcript, double frameSeconds, bool verbose)
    : runtime_(runtime), out_(transcript), frameSeconds_(frameSeconds), verbose_(verbose) {
    // A count of loaded assets still open belongs to the load that led here, so it is written
    // before the scene line. The remembered texts are then forgotten, so that the new scene's
    // texts are told even where path and wording are the same as before.
    sceneCallback_ = runtime_.AddSceneLoadedCallback([this](const engine::SceneInfo& scene) {
        FlushLoadedLabel();
        Line("scene " + scene.name);
        shownTexts_.clear();
        lastPercentBucket_ = -1;
        lastStatus_.clear();
        loadLabels_.clear();
    });
    // The handlers hold `this`, so the destructor has to remove each of them, naming the same
    // method and the same message.
    auto& bus = DvNotificationCenter::instance();
    bus.AddObserver(DvHandler::Of<&JourneyRunner::OnContent>(this), DvMessageCenter::INFOWINDOW_CONTENT_UPDATE);
    bus.AddObserver(DvHandler::Of<&JourneyRunner::OnWindowState>(this), DvMessageCenter::INFOWINDOW_STATE_UPDATE);
    bus.AddObserver(DvHandler::Of<&JourneyRunner::OnLoadingStatus>(this), DvMessageCenter::LOADING_STATUS_UPDATE);
    bus.AddObserver(DvHandler::Of<&JourneyRunner::OnLoadingPercentage>(this),
                    DvMessageCenter::LOADING_PERCENTAGE_UPDATE);
    if (auto* http = runtime_.FindService<engine::HttpClient>()) {
        httpObserver_ = http->AddCompletionObserver([this](const engine::HttpOperation& op) {
            const std::string name = op.label().empty() ? "to the server" : op.label();
            // A status of 0 means that no HTTP answer came, and the error text is told instead. A
            // 404 is told as "-> 404" and is also kept as a possible cause, as is any status from
            // 400 up.
            const std::string outcome =
                op.statusCode() ? std::to_string(op.statusCode()) : "failed (" + op.error() + ")";
            // Only the latest request counts as a cause: a failure that a later success followed was got over.
            if (op.statusCode() == 0 || op.statusCode() >= 400)
                lastFailedRequest_ = "the request " + name + " failed (" +
                                     (op.statusCode() ? "HTTP " + std::to_string(op.statusCode()) : op.error()) + ")";
            else
                lastFailedRequest_.clear();
            Line("request " + name + " -> " + outcome);
        });
    }
}

JourneyRunner::~JourneyRunner() {
    runtime_.RemoveSceneLoadedCallback(sceneCallback_);
    auto& bus = DvNotificationCenter::instance();
    bus.RemoveObserver(DvHandler::Of<&JourneyRunner::OnContent>(this), DvMessageCenter::INFOWINDOW_CONTENT_UPDATE);
    bus.RemoveObserver(DvHandler::Of<&JourneyRunner::OnWindowState>(this), DvMessageCenter::INFOWINDOW_STATE_UPDATE);
    bus.RemoveObserver(DvHandler::Of<&JourneyRunner::OnLoadingStatus>(this), DvMessageCenter::LOADING_STATUS_UPDATE);
    bus.RemoveObserver(DvHandler::Of<&JourneyRunner::OnLoadingPercentage>(this),
                       DvMessageCenter::LOADING_PERCENTAGE_UPDATE);
    // The service is looked up again instead of being kept, so nothing is removed when it is gone
    // or when no observer was ever added.
    if (auto* http = runtime_.FindService<engine::HttpClient>(); http && httpObserver_)
        http->RemoveCompletionObserver(httpObserver_);
}

// The time is the simulated time, two decimals in a width of seven: after 12.5 seconds a line
// starts with "[  12.50s] ".
void JourneyRunner::Line(const std::string& text) {
    out_ << "[" << std::fixed << std::setprecision(2) << std::setw(7) << elapsed_ << "s] " << text << "\n";
}

std::string JourneyRunner::Path(const std::string& path) const {
    return verbose_ ? " (" + path + ")" : std::string();
}

void JourneyRunner::Tell(std::string_view text) {
    if (ok()) Line(std::string(text));
}

// Unlike Tell, this writes even after a failure, and without a time.
void JourneyRunner::Note(std::string_view text) {
    out_ << "== " << text << "\n";
}

// After a failure the condition no longer matters and nothing is written. Otherwise a false
// condition becomes the failure, and since Fail returns false, so does this.
bool JourneyRunner::Expect(bool condition, std::string_view what) {
    if (!ok()) return false;
    return condition || Fail("expected " + std::string(what));
}

// Only the first failure is recorded and written; later calls just return false, which lets
// callers write `return Fail(...)`. With a failed request before it, the text reads like "the
// request login failed (HTTP 503); then gave up waiting for scene City after 30 s".
bool JourneyRunner::Fail(std::string reason) {
    if (failure_.empty()) {
        // What went wrong before the step could not be made is the likelier cause: it comes first.
        std::string cause;
        if (!lastFailedRequest_.empty()) cause = lastFailedRequest_;
        if (!lastWindow_.empty())
            cause += (cause.empty() ? "" : "; ") + std::string("the game shows \"") + lastWindow_ + "\"";
        failure_ = cause.empty() ? std::move(reason) : cause + "; then " + reason;
        Line("FAILED: " + failure_);
    }
    return false;
}

// The network is settled before the step, because simulated frames pass much faster than real time
// and a wait would otherwise run out before an answer could arrive. Time is added after the step,
// so lines written by observers during it carry the time at which the frame began, and new texts
// the time at which it ended.
void JourneyRunner::Frame() {
    if (auto* http = runtime_.FindService<engine::HttpClient>()) http->Settle(kNetworkWait);
    if (auto* catalogue = runtime_.FindService<engine::AssetCatalogue>()) catalogue->Settle(kNetworkWait);
    runtime_.Step(frameSeconds_);
    elapsed_ += frameSeconds_;
    WatchTexts();
}

// Tells which visible texts are new or changed since the last frame. New ones are collected first,
// because only together do they show whether they form a list; what is left over goes into a
// single line.
void JourneyRunner::WatchTexts() {
    std::map<std::string, std::string> now;
    std::vector<std::pair<std::string, std::string>> appeared;
    for (const auto& line : engine::UIQuery::VisibleTexts(runtime_)) {
        // Windows and the loading curtain have lines of their own.
        if (IsWindowPath(line.path) || IsProgressPath(line.path) || line.text.empty()) continue;
        // Objects can share a path; the first text found under it stands for all of them, so that
        // two such texts do not look like a change in every frame.
        if (!now.emplace(line.path, line.text).second) continue;
        const auto it = shownTexts_.find(line.path);
        if (it != shownTexts_.end() && it->second == line.text) continue;
        if (verbose_) {
            // In verbose mode a changed text is told at once, numbers included. A new one waits
            // below for the list check.
            if (it != shownTexts_.end())
                Line("text" + Path(line.path) + ": " + Plain(line.text));
            else
                appeared.emplace_back(line.path, line.text);
            continue;
        }
        // What the player typed is told by the typing; counters and values that tick are not messages.
        if (engine::UIQuery::Find<engine::UIInputField>(runtime_, line.path) ||
            engine::UIQuery::Find<engine::UIInputField>(runtime_, ParentOf(line.path)))
            continue;
        // A new text is told even if it is only a number; a change in place has to be a message.
        // So "0" turning into "10" stays silent, while "Level 2" turning into "Level 3" is told.
        if (it != shownTexts_.end() && !IsMessage(Plain(line.text))) continue;
        appeared.emplace_back(line.path, line.text);
    }
    // Replaced as a whole, so a text that disappears is forgotten and is told again when it comes
    // back.
    shownTexts_ = std::move(now);
    if (appeared.empty()) return;

    // Items that appear together side by side, each with its labels at the same places, are a list: one line
    // names a few of them by their first label.
    struct List {
        std::vector<std::string> items;  ///< Each item's path, in the order they appeared.
        std::map<std::string, std::string> firstText;
    };
    std::map<std::string, List> places;
    for (const auto& [path, text] : appeared) {
        List& list = places[ListPlace(path)];
        const std::string item = ParentOf(path);
        // Only the first label of an item gets in: emplace refuses the second, so an item with a
        // name, a level and a price still counts once, under its name if that came first.
        if (list.firstText.emplace(item, Plain(text)).second) list.items.push_back(item);
    }
    std::set<std::string> lists;
    for (const auto& [place, list] : places) {
        if (list.items.size() < kListItems) continue;
        // Noted before the check for repeats, so that the labels of a list already told stay out
        // of the plain line as well.
        lists.insert(place);
        std::string told = place;
        for (const std::string& item : list.items)
            told += "|" + list.firstText.at(item);
        // A list is known by its place and the first labels of its items. The same list opened
        // again is not told twice, even in a later scene, as this set is not cleared on a scene
        // load.
        if (!listsTold_.insert(told).second) continue;
        std::string line = "shows a list of " + std::to_string(list.items.size()) + ":";
        // Twelve items give "shows a list of 12: A, B, C and 9 more".
        for (std::size_t i = 0; i < list.items.size() && i < kListNamed; ++i)
            line += (i ? ", " : " ") + list.firstText.at(list.items[i]);
        if (list.items.size() > kListNamed) line += " and " + std::to_string(list.items.size() - kListNamed) + " more";
        Line(line + Path(place));
    }
    std::string plain;
    for (const auto& [path, text] : appeared) {
        if (lists.contains(ListPlace(path))) continue;
        if (verbose_) {
            Line("text" + Path(path) + ": " + Plain(text));
        } else {
            plain += (plain.empty() ? "" : " | ") + Plain(text);
        }
    }
    if (!plain.empty()) Line("shows: " + plain);
}

// The content arrives separately from the notice that the window is shown. A new request is
// therefore only remembered here and told by OnWindowState; added text belongs to the window
// already open and is told right away.
void JourneyRunner::OnContent(DvSender, const DvPayload& e) {
    if (const auto* request = e.GetRecord<InformationWindowData>()) {
        if (request->appendInfo) {
            lastWindow_ += " " + Plain(request->informationText);
            Line("window + " + Plain(request->informationText));
        } else {
            lastRequest_ = *request;
        }
    }
}

void JourneyRunner::OnWindowState(DvSender, const DvPayload& e) {
    const auto* shown = e.TryGet<bool>();
    // A closed window must not be named as the cause of a later failure.
    if (shown && !*shown) lastWindow_.clear();
    if (!shown || !*shown || lastRequest_.appendInfo) return;
    lastWindow_ = Plain(lastRequest_.informationText);
    std::string line =
        "window" + (verbose_ ? " " + std::to_string(lastRequest_.questionID) : std::string()) + ": " + lastWindow_;
    if (lastRequest_.showButtonPanel && lastRequest_.showButtonA) line += " [A: " + lastRequest_.buttonAText + "]";
    if (lastRequest_.showButtonPanel && lastRequest_.showButtonB) line += " [B: " + lastRequest_.buttonBText + "]";
    // A window equal to the last one told, buttons included, is not told again, even if it was
    // closed in between.
    if (line != lastWindowText_) Line(line);
    lastWindowText_ = line;
}

void JourneyRunner::OnLoadingStatus(DvSender, const DvPayload& e) {
    const auto* status = e.TryGet<std::string>();
    if (!status) return;
    const std::string text = Plain(*status);
    // Each asset prepared says "Preparing <name>": they are told as one line per label, with its count.
    static constexpr std::string_view kPreparing = "Preparing ";
    if (text.starts_with(kPreparing)) {
        const std::string asset = text.substr(kPreparing.size());
        // The labels are looked up once per load, at its first asset, from the game master's next
        // scene and selected robot. The scene callback empties the list, so the next load gets its
        // own.
        if (loadLabels_.empty()) {
            if (const GameMaster* master = GameMaster::instance)
                loadLabels_ = LoadingLabelTable::LoadLabels(
                    master->nextSceneName,
                    {master->selectedCID, master->selectedCharImg, master->selectedCharImgLarge});
        }
        std::string label;
        if (auto* catalogue = runtime_.FindService<engine::AssetCatalogue>()) {
            // The label now loading keeps the asset when it has it; else the next label of the scene that has it.
            auto has = [&](const std::string& candidate) {
                const auto names = catalogue->AssetNames(candidate);
                return std::find(names.begin(), names.end(), asset) != names.end();
            };
            // An asset can belong to several labels. While "B" is loading, one found in both "A"
            // and "B" counts for "B"; searching from the start would jump back to "A" and split
            // the count of "B" over two lines.
            if (!loadingLabel_.empty() && has(loadingLabel_)) {
                label = loadingLabel_;
            } else {
                for (const std::string& candidate : loadLabels_)
                    if (has(candidate)) {
                        label = candidate;
                        break;
                    }
            }
        }
        if (label.empty()) label = "(assets)";
        // The old label has to be written before it is replaced, since the flush reads the label
        // and its count and then resets both.
        if (label != loadingLabel_) FlushLoadedLabel();
        loadingLabel_ = label;
        ++loadingCount_;
        if (verbose_) Line("loading: " + text);
        return;
    }
    // Any other status ends the run of prepared assets, so their count is written ahead of it.
    FlushLoadedLabel();
    if (text == lastStatus_) return;
    lastStatus_ = text;
    Line("loading: " + text);
}

// Does nothing when no label is open, so it can be called wherever a run of assets may have ended.
void JourneyRunner::FlushLoadedLabel() {
    if (loadingLabel_.empty()) return;
    Line("loading: " + loadingLabel_ + " (" + std::to_string(loadingCount_) +
         (loadingCount_ == 1 ? " asset)" : " assets)"));
    loadingLabel_.clear();
    loadingCount_ = 0;
}

void JourneyRunner::OnLoadingPercentage(DvSender, const DvPayload& e) {
    if (!verbose_) return;
    const auto* value = e.TryGet<float>();
    if (!value) return;
    // Progress arrives as a fraction while downloading and as 0 or 100 at the ends of the phases.
    const float percent = *value <= 1.0f ? *value * 100.0f : *value;
    // One line per quarter: 0.30 becomes 30 percent in bucket 1 and is told, 0.45 is still in
    // bucket 1 and stays silent, 0.50 opens bucket 2. The -1 set on a scene load makes the next
    // value count as new.
    const int bucket = static_cast<int>(std::floor(percent / 25.0f));
    if (bucket == lastPercentBucket_) return;
    lastPercentBucket_ = bucket;
    std::ostringstream text;
    text << "loading " << std::fixed << std::setprecision(0) << percent << "%";
    Line(text.str());
}

bool JourneyRunner::WaitUntil(const std::function<bool()>& condition, std::string_view what, double maxSeconds) {
    return WaitFor(
        condition, [&] { return std::string(what); }, maxSeconds);
}

// `what` is a function so that it is asked only on giving up, when it can include the latest
// reason.
bool JourneyRunner::WaitFor(const std::function<bool()>& condition, const std::function<std::string()>& what,
                            double maxSeconds) {
    if (!ok()) return false;
    // The condition is checked before the first frame, so one that already holds costs no time.
    // The limit counts simulated seconds: with frames of 0.25 s and a limit of 1 s it is checked
    // five times.
    for (double waited = 0; waited <= maxSeconds; waited += frameSeconds_) {
        if (condition()) return true;
        Frame();
    }
    return Fail("gave up waiting for " + what() + " after " + std::to_string(static_cast<int>(maxSeconds)) + " s");
}

bool JourneyRunner::WaitForScene(std::string_view name, double maxSeconds) {
    // The name alone is not enough: while a load is pending, the active scene may be about to be
    // replaced.
    return WaitUntil([&] { return runtime_.activeScene().name == name && !runtime_.IsLoadPending(); },
                     "scene " + std::string(name), maxSeconds);
}

// Looks for the fragment in the plain and in the raw text, so it may be written with or without
// markup and line breaks. It only looks: no frame passes and no failure is recorded.
bool JourneyRunner::Shows(std::string_view fragment) const {
    for (const auto& line : engine::UIQuery::VisibleTexts(runtime_))
        if (Plain(line.text).find(fragment) != std::string::npos || line.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

bool JourneyRunner::WaitForText(std::string_view fragment, double maxSeconds) {
    return WaitUntil([&] { return Shows(fragment); }, "the text \"" + std::string(fragment) + "\"", maxSeconds);
}

std::string JourneyRunner::WindowText() const {
    auto* window = runtime_.FindObjectOfType<InformationWindowBehaviour>();
    if (!window || !window->mainWindowObject || !window->mainWindowObject->activeInHierarchy()) return {};
    auto* text =
        window->informationWindowText ? window->informationWindowText->GetComponent<engine::UIText>() : nullptr;
    return text ? text->text() : std::string();
}

bool JourneyRunner::WaitForWindow(std::string_view fragment, double maxSeconds) {
    return WaitUntil(
        [&] {
            const std::string text = WindowText();
            // An empty text means that no window is open. Without this check an empty fragment
            // would be found in it, and the wait would end with no window there.
            return !text.empty() &&
                   (text.find(fragment) != std::string::npos || Plain(text).find(fragment) != std::string::npos);
        },
        "a window with \"" + std::string(fragment) + "\"", maxSeconds);
}

std::string JourneyRunner::LabelOf(const std::string& path) const {
    // The added slash limits the search to texts below the control: "Menu/Play" must not take its
    // label from "Menu/PlayAgain/Label". Without a visible text the last part of the path serves
    // as the name.
    for (const auto& line : engine::UIQuery::VisibleTexts(runtime_))
        if (line.path.starts_with(path + "/") && !line.text.empty()) return "\"" + Plain(line.text) + "\"";
    return NameOf(path);
}

bool JourneyRunner::Press(std::string_view path) {
    if (!ok()) return false;
    const std::string target(path);
    if (!engine::UIQuery::IsPressable(runtime_, target)) {
        // The control is known to refuse, so this press is made only to get the reason for the
        // failure text.
        const auto refused = engine::UIQuery::Press(runtime_, target);
        return Fail("cannot press " + target + ": " + refused.reason);
    }
    // The line comes first: what the press sets off is written after it.
    Line("presses " + LabelOf(target) + Path(target));
    engine::UIQuery::Press(runtime_, target);
    return true;
}

// Each check refreshes `reason`, so a wait that runs out names the latest obstacle. An empty
// `line` means that the press is told by the control's own label.
bool JourneyRunner::PressAs(std::string_view path, const std::string& line, double maxSeconds) {
    if (!ok()) return false;
    const std::string target(path);
    std::string reason;
    if (!WaitFor([&] { return engine::UIQuery::IsPressable(runtime_, target, &reason); },
                 [&] { return target + " to be pressable" + (reason.empty() ? std::string() : " (" + reason + ")"); },
                 maxSeconds))
        return false;
    // A player's press comes at the earliest one frame after the control appears, once its behaviours started.
    Frame();
    // Checked again because the frame just played may have hidden or blocked the control.
    if (!engine::UIQuery::IsPressable(runtime_, target, &reason)) return Fail("cannot press " + target + ": " + reason);
    Line((line.empty() ? "presses " + LabelOf(target) : line) + Path(target));
    engine::UIQuery::Press(runtime_, target);
    return true;
}

bool JourneyRunner::PressWhenReady(std::string_view path, double maxSeconds) {
    return PressAs(path, {}, maxSeconds);
}

bool JourneyRunner::Choose(std::string_view path, std::string_view what, double maxSeconds) {
    return PressAs(path, "chooses " + std::string(what), maxSeconds);
}

bool JourneyRunner::WaitForShown(std::string_view path, bool shown, double maxSeconds) {
    const std::string target(path);
    return WaitUntil([&] { return engine::UIQuery::IsShown(runtime_, target) == shown; },
                     target + (shown ? " to be shown" : " to be hidden"), maxSeconds);
}

// 0 answers with button A and any other number with B. It does not wait, so the window has to be
// open already, as after WaitForWindow. The line is written only once the press was accepted.
bool JourneyRunner::AnswerWindow(int button) {
    if (!ok()) return false;
    auto* window = runtime_.FindObjectOfType<InformationWindowBehaviour>();
    engine::GameObject* target = window ? (button == 0 ? window->buttonA : window->buttonB) : nullptr;
    if (!target) return Fail("no information window to answer");
    auto* pressable = target->GetComponent<engine::UIButton>();
    if (!pressable || !pressable->Press()) return Fail("the window's button " + std::string(button == 0 ? "A" : "B") +
                                                       " cannot be pressed");
    Line(std::string("answer ") + (button == 0 ? "A" : "B"));
    return true;
}

bool JourneyRunner::Type(std::string_view path, std::string_view text) {
    if (!ok()) return false;
    const auto result = engine::UIQuery::Type(runtime_, path, text);
    if (!result) return Fail("cannot type into " + std::string(path) + ": " + result.reason);
    Line("types \"" + std::string(text) + "\"" + Path(std::string(path)));
    return true;
}

void JourneyRunner::SetNow(engine::DateTime now) {
    // Only the game's calendar changes; the transcript goes on counting its own elapsed time.
    if (auto* calendar = runtime_.FindService<engine::Calendar>()) calendar->SetNow(now);
    Line("clock set to " + now.Format("yyyy-MM-dd HH:mm"));
}

bool JourneyRunner::Advance(double seconds) {
    if (!ok()) return false;
    // Plays whole frames until at least `seconds` have passed: one second in frames of 0.3 s takes
    // four frames, 1.2 s in all.
    for (double waited = 0; waited < seconds; waited += frameSeconds_) Frame();
    return ok();
}

}  // namespace vexor
