#include "game/scenes/journey_runner.h"

#include <chrono>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "engine/assets/asset_catalogue.h"
#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_text.h"
#include "engine/web/http_client.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/information_window_behaviour.h"

namespace vexor {
namespace {

std::string Plain(const std::string& text) {
    std::string plain = engine::StripRichText(text);
    for (char& c : plain)
        if (c == '\n') c = ' ';
    return plain;
}

bool IsWindowPath(const std::string& path) { return path.find("InformationWindow/") != std::string::npos; }

bool IsProgressPath(const std::string& path) { return path.ends_with("Curtain/Panel/Percentage"); }

}  // namespace

JourneyRunner::JourneyRunner(engine::Runtime& runtime, std::ostream& transcript, double frameSeconds)
    : runtime_(runtime), out_(transcript), frameSeconds_(frameSeconds) {
    sceneCallback_ = runtime_.AddSceneLoadedCallback([this](const engine::SceneInfo& scene) {
        Line("scene " + scene.name);
        shownTexts_.clear();
        lastPercentBucket_ = -1;
    });
    auto& bus = DvNotificationCenter::instance();
    bus.AddObserver(DvHandler::Of<&JourneyRunner::OnContent>(this), DvMessageCenter::INFOWINDOW_CONTENT_UPDATE);
    bus.AddObserver(DvHandler::Of<&JourneyRunner::OnWindowState>(this), DvMessageCenter::INFOWINDOW_STATE_UPDATE);
    bus.AddObserver(DvHandler::Of<&JourneyRunner::OnLoadingStatus>(this), DvMessageCenter::LOADING_STATUS_UPDATE);
    bus.AddObserver(DvHandler::Of<&JourneyRunner::OnLoadingPercentage>(this),
                    DvMessageCenter::LOADING_PERCENTAGE_UPDATE);
    if (auto* http = runtime_.FindService<engine::HttpClient>()) {
        httpObserver_ = http->AddCompletionObserver([this](const engine::HttpOperation& op) {
            std::string line = "request " + (op.label().empty() ? op.url() : op.label()) + " -> ";
            line += op.statusCode() ? std::to_string(op.statusCode()) : "failed (" + op.error() + ")";
            Line(line);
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
    if (auto* http = runtime_.FindService<engine::HttpClient>(); http && httpObserver_)
        http->RemoveCompletionObserver(httpObserver_);
}

void JourneyRunner::Line(const std::string& text) {
    if (statusRepeats_ > 0) {
        const int repeats = statusRepeats_;
        statusRepeats_ = 0;
        Line("loading: ... and " + std::to_string(repeats) + " more \"" + statusWord_ + "\" lines");
    }
    statusWord_.clear();
    out_ << "[" << std::fixed << std::setprecision(2) << std::setw(7) << elapsed_ << "s] " << text << "\n";
}

void JourneyRunner::Note(std::string_view text) {
    out_ << "== " << text << "\n";
}

bool JourneyRunner::Expect(bool condition, std::string_view what) {
    if (!ok()) return false;
    return condition || Fail("expected " + std::string(what));
}

bool JourneyRunner::Fail(std::string reason) {
    if (failure_.empty()) {
        failure_ = std::move(reason);
        Line("FAILED: " + failure_);
    }
    return false;
}

void JourneyRunner::Frame() {
    if (auto* http = runtime_.FindService<engine::HttpClient>(); http && http->PendingCount() > 0)
        http->WaitForActivity(std::chrono::milliseconds(1));
    if (auto* catalogue = runtime_.FindService<engine::AssetCatalogue>(); catalogue && catalogue->HasPendingWork())
        catalogue->WaitForActivity(std::chrono::milliseconds(1));
    runtime_.Step(frameSeconds_);
    elapsed_ += frameSeconds_;
    WatchTexts();
}

void JourneyRunner::WatchTexts() {
    std::map<std::string, std::string> now;
    for (const auto& line : engine::UIQuery::VisibleTexts(runtime_)) {
        // Windows and the loading curtain's progress have lines of their own.
        if (IsWindowPath(line.path) || IsProgressPath(line.path) || line.text.empty()) continue;
        now.emplace(line.path, line.text);
    }
    for (const auto& [path, text] : now) {
        const auto it = shownTexts_.find(path);
        if (it == shownTexts_.end() || it->second != text) Line("text " + path + ": " + Plain(text));
    }
    shownTexts_ = std::move(now);
}

void JourneyRunner::OnContent(DvSender, const DvPayload& e) {
    if (const auto* request = e.GetRecord<InformationWindowData>()) {
        if (request->appendInfo) {
            Line("window + " + Plain(request->informationText));
        } else {
            lastRequest_ = *request;
        }
    }
}

void JourneyRunner::OnWindowState(DvSender, const DvPayload& e) {
    const auto* shown = e.TryGet<bool>();
    if (!shown || !*shown || lastRequest_.appendInfo) return;
    std::string line = "window " + std::to_string(lastRequest_.questionID) + ": " + Plain(lastRequest_.informationText);
    if (lastRequest_.showButtonPanel && lastRequest_.showButtonA) line += " [A: " + lastRequest_.buttonAText + "]";
    if (lastRequest_.showButtonPanel && lastRequest_.showButtonB) line += " [B: " + lastRequest_.buttonBText + "]";
    if (line != lastWindowText_) Line(line);
    lastWindowText_ = line;
}

void JourneyRunner::OnLoadingStatus(DvSender, const DvPayload& e) {
    const auto* status = e.TryGet<std::string>();
    if (!status) return;
    // A run of per-asset lines ("Preparing <name>", ...) shows its first line and how many followed.
    const std::string text = Plain(*status);
    const std::size_t space = text.find(' ');
    const std::string word = space == std::string::npos ? std::string() : text.substr(0, space);
    if (!word.empty() && word == statusWord_) {
        ++statusRepeats_;
        return;
    }
    Line("loading: " + text);
    statusWord_ = word;
}

void JourneyRunner::OnLoadingPercentage(DvSender, const DvPayload& e) {
    const auto* value = e.TryGet<float>();
    if (!value) return;
    // Progress arrives as a fraction while downloading and as 0 or 100 at the ends of the phases.
    const float percent = *value <= 1.0f ? *value * 100.0f : *value;
    const int bucket = static_cast<int>(std::floor(percent / 25.0f));
    if (bucket == lastPercentBucket_) return;
    lastPercentBucket_ = bucket;
    std::ostringstream text;
    text << "loading " << std::fixed << std::setprecision(0) << percent << "%";
    Line(text.str());
}

bool JourneyRunner::WaitUntil(const std::function<bool()>& condition, std::string_view what, double maxSeconds) {
    if (!ok()) return false;
    for (double waited = 0; waited <= maxSeconds; waited += frameSeconds_) {
        if (condition()) return true;
        Frame();
    }
    return Fail("gave up waiting for " + std::string(what) + " after " + std::to_string(static_cast<int>(maxSeconds)) +
                " s");
}

bool JourneyRunner::WaitForScene(std::string_view name, double maxSeconds) {
    return WaitUntil([&] { return runtime_.activeScene().name == name && !runtime_.IsLoadPending(); },
                     "scene " + std::string(name), maxSeconds);
}

bool JourneyRunner::WaitForText(std::string_view fragment, double maxSeconds) {
    return WaitUntil(
        [&] {
            for (const auto& line : engine::UIQuery::VisibleTexts(runtime_))
                if (Plain(line.text).find(fragment) != std::string::npos ||
                    line.text.find(fragment) != std::string::npos)
                    return true;
            return false;
        },
        "the text \"" + std::string(fragment) + "\"", maxSeconds);
}

bool JourneyRunner::WaitForWindow(std::string_view fragment, double maxSeconds) {
    return WaitUntil(
        [&] {
            auto* window = runtime_.FindObjectOfType<InformationWindowBehaviour>();
            if (!window || !window->mainWindowObject || !window->mainWindowObject->activeInHierarchy()) return false;
            auto* text = window->informationWindowText
                             ? window->informationWindowText->GetComponent<engine::UIText>()
                             : nullptr;
            return text && (text->text().find(fragment) != std::string::npos ||
                            Plain(text->text()).find(fragment) != std::string::npos);
        },
        "a window with \"" + std::string(fragment) + "\"", maxSeconds);
}

bool JourneyRunner::Press(std::string_view path) {
    if (!ok()) return false;
    if (!engine::UIQuery::IsPressable(runtime_, path)) {
        const auto refused = engine::UIQuery::Press(runtime_, path);
        return Fail("cannot press " + std::string(path) + ": " + refused.reason);
    }
    // The line comes first: what the press sets off is written after it.
    Line("press " + std::string(path));
    engine::UIQuery::Press(runtime_, path);
    return true;
}

bool JourneyRunner::PressWhenReady(std::string_view path, double maxSeconds) {
    if (!ok()) return false;
    const std::string target(path);
    std::string reason;
    if (!WaitUntil([&] { return engine::UIQuery::IsPressable(runtime_, target, &reason); },
                   target + " to be pressable", maxSeconds)) {
        Line("(" + reason + ")");
        return false;
    }
    // A player's press comes at the earliest one frame after the control appears, once its behaviours started.
    Frame();
    return Press(path);
}

bool JourneyRunner::WaitForShown(std::string_view path, bool shown, double maxSeconds) {
    const std::string target(path);
    return WaitUntil([&] { return engine::UIQuery::IsShown(runtime_, target) == shown; },
                     target + (shown ? " to be shown" : " to be hidden"), maxSeconds);
}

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
    Line("type " + std::string(path) + ": " + std::string(text));
    return true;
}

void JourneyRunner::SetNow(engine::DateTime now) {
    if (auto* calendar = runtime_.FindService<engine::Calendar>()) calendar->SetNow(now);
    Line("clock set to " + now.Format("yyyy-MM-dd HH:mm"));
}

bool JourneyRunner::Advance(double seconds) {
    if (!ok()) return false;
    for (double waited = 0; waited < seconds; waited += frameSeconds_) Frame();
    return ok();
}

}  // namespace vexor
