/*
 * Fetches a catalogue and its files over HTTP(S) in two ways: the catalogue text goes through the
 * shared HttpClient, while each file is a libcurl easy handle in this source's own multi handle.
 * StartFile sets up a transfer, Poll drives it, Write passes arriving bytes to the sink and Finish
 * settles the result in the shared SourceTransfer. The transfers draw on one byte budget that Poll
 * refills; one that finds it empty is paused until a later poll.
 */
#include "engine/assets/http_content_source.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "engine/web/curl_multi_step.h"
#include "engine/web/http_client.h"

namespace engine {

namespace {

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl cannot start");
    });
}

// Rounds up, so that a tiny positive time does not become 0, which libcurl takes as its default
// connection timeout: 0.0004 s gives 1 ms.
long Milliseconds(double seconds) { return static_cast<long>(std::ceil(seconds * 1000)); }

}  // namespace

struct HttpContentSource::Impl {
    // libcurl holds raw pointers to a Transfer and its `errorBuffer`, so it lives behind a
    // unique_ptr and must not move while `easy` exists. A null `easy` marks one that failed to
    // start.
    struct Transfer {
        Impl* owner = nullptr;
        std::shared_ptr<SourceTransfer> state;
        bool paused = false;
        ChunkSink sink;
        CURL* easy = nullptr;
        std::string url;
        std::string sinkError;
        long status = 0;
        char errorBuffer[CURL_ERROR_SIZE] = {};
        ~Transfer() {
            if (easy) curl_easy_cleanup(easy);
        }
    };

    // Called by libcurl as blocks of the body arrive. Returning 0 for a block makes libcurl abort
    // the transfer; Finish then works out why from `cancelled`, `sinkError` and `status`.
    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
        auto& t = *static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        if (t.state->cancelled) return 0;
        if (t.status == 0) curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.status);
        // An error answer's body is never taken for the file.
        if (t.status >= 300) return 0;
        // Over this frame's budget: libcurl keeps the bytes and hands them over again once unpaused.
        if (t.owner->budget == 0) {
            t.paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        // A block is taken whole while any budget is left: with 1000 bytes left, a block of 16000
        // passes and the budget becomes 0 instead of wrapping round.
        t.owner->budget -= std::min(t.owner->budget, bytes);
        t.state->received += bytes;
        t.sinkError = t.sink(std::span(reinterpret_cast<const std::uint8_t*>(data), bytes));
        return t.sinkError.empty() ? bytes : 0;
    }

    std::string Configure(Transfer& t) {
        CURL* easy = t.easy;
        bool ok = curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str()) == CURLE_OK;
        ok &= curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
        // A redirect is not followed, so its 3xx status counts as an error in Write and Finish.
        ok &= curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
        ok &= curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
        ok &= curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(settings.connectTimeoutSeconds)) ==
              CURLE_OK;
        // A large file may take long; what must not happen is a transfer that stalls for ever.
        ok &= curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
        // Fails a transfer that stays below 1 byte per second for this long; rounded up, since a
        // fraction cut to 0 would switch the check off.
        ok &= curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                               static_cast<long>(std::ceil(settings.stallTimeoutSeconds))) == CURLE_OK;
        ok &= curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
        ok &= curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
        if (!settings.caFile.empty()) ok &= curl_easy_setopt(easy, CURLOPT_CAINFO, settings.caFile.c_str()) == CURLE_OK;
        ok &= curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 512L * 1024) == CURLE_OK;
        ok &= curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::Write) == CURLE_OK;
        ok &= curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t) == CURLE_OK;
        ok &= curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer) == CURLE_OK;
        ok &= curl_easy_setopt(easy, CURLOPT_PRIVATE, &t) == CURLE_OK;
        ok &= curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
        return ok ? std::string() : "the transfer cannot be set up";
    }

    // The order of the tests picks the real cause. A 404 with a body ends as a write error,
    // because Write returned 0, yet must read "HTTP 404", hence the look at `status`. A 404
    // without a body never set `status` in Write, so it is asked for here. An empty answer with
    // status 200 leaves the error empty.
    void Finish(Transfer& t, CURLcode code) {
        if (t.state->cancelled) {
            t.state->error = "cancelled";
        } else if (!t.sinkError.empty()) {
            t.state->error = t.sinkError;
        } else if (code != CURLE_OK && !(t.status >= 300)) {
            t.state->error = t.url + ": " + (t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code));
        } else {
            if (t.status == 0) curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.status);
            if (t.status >= 300 || t.status <= 0)
                t.state->error = t.url + ": HTTP " + std::to_string(t.status);
        }
        t.state->done = true;
    }

    void Poll() {
        for (auto& t : transfers) {
            // Cancelled transfers leave the multi handle before anything is unpaused or driven, so
            // their sinks are not called again.
            if (t->state->cancelled && !t->state->done) {
                if (t->easy) curl_multi_remove_handle(multi, t->easy);
                t->state->error = "cancelled";
                t->state->done = true;
            }
        }
        // Refilled before the unpausing below, which may call Write at once. A setting of 0 is
        // raised to 1, or Write would pause every transfer for good.
        budget = std::max<std::size_t>(settings.httpBytesPerFrame, 1);
        for (auto& t : transfers) {
            if (!t->paused || t->state->done || !t->easy) continue;
            // Cleared before the call, since Write may set it again during the call when the
            // budget runs out.
            t->paused = false;
            curl_easy_pause(t->easy, CURLPAUSE_CONT);  // may hand over the kept bytes at once, within the budget
        }
        if (std::any_of(transfers.begin(), transfers.end(), [](auto& t) { return !t->state->done; })) {
            detail::PerformAndCollect<Transfer>(multi, [this](Transfer* done, CURLcode code) {
                if (done) Finish(*done, code);
            });
        }
        std::erase_if(transfers, [](const auto& t) { return t->state->done; });
    }

    Impl(std::string location, std::string baseUrl, std::string catalogueUrl, HttpClient& http,
         ContentSourceSettings settings)
        : location(std::move(location)),
          baseUrl(std::move(baseUrl)),
          catalogueUrl(std::move(catalogueUrl)),
          http(http),
          settings(std::move(settings)) {}

    std::string location;
    std::string baseUrl;
    std::string catalogueUrl;
    HttpClient& http;
    ContentSourceSettings settings;
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;
    int pendingCatalogues = 0;
    std::size_t budget = 0;  ///< Bytes the transfers may still take in this frame.
    // Owned only here, so it expires with the Impl; catalogue callbacks watch it through a weak
    // pointer before they touch the Impl.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

HttpContentSource::HttpContentSource(std::string location, std::string baseUrl, std::string catalogueUrl,
                                     HttpClient& http, ContentSourceSettings settings) {
    InitCurlOnce();
    impl_ = std::make_unique<Impl>(std::move(location), std::move(baseUrl), std::move(catalogueUrl), http,
                                   std::move(settings));
    impl_->multi = curl_multi_init();
    if (!impl_->multi) throw std::runtime_error("libcurl cannot start a transfer set");
}

HttpContentSource::~HttpContentSource() {
    *impl_->alive = false;
    // libcurl asks for this order: easy handles out of the multi handle, then freed by ~Transfer,
    // then the multi handle itself.
    for (auto& t : impl_->transfers)
        if (t->easy) curl_multi_remove_handle(impl_->multi, t->easy);
    impl_->transfers.clear();
    curl_multi_cleanup(impl_->multi);
}

const std::string& HttpContentSource::location() const { return impl_->location; }

void HttpContentSource::FetchCatalogue(TextCallback done) {
    ++impl_->pendingCatalogues;
    HttpRequest request;
    request.url = impl_->catalogueUrl;
    request.label = "asset catalogue";
    HttpSettings limits = impl_->http.settings();
    limits.maxResponseBytes = kMaxCatalogueBytes;
    limits.connectTimeoutSeconds = impl_->settings.connectTimeoutSeconds;
    if (!impl_->settings.caFile.empty()) limits.caFile = impl_->settings.caFile;
    request.settings = limits;
    std::weak_ptr<bool> alive = impl_->alive;
    Impl* impl = impl_.get();
    impl_->http.Send(std::move(request), [alive, impl, done = std::move(done)](const HttpOperation& op) {
        // The client may outlive this source; a late answer then goes nowhere.
        if (alive.expired()) return;
        // Counted down before `done` runs, so a callback that asks HasPendingWork no longer sees
        // this request.
        --impl->pendingCatalogues;
        if (op.Succeeded())
            done(op.body(), {});
        else
            done(std::nullopt, "cannot fetch the catalogue " + op.url() + ": " + op.error());
    });
}

std::shared_ptr<SourceTransfer> HttpContentSource::StartFile(const std::string& file, ChunkSink sink) {
    auto t = std::make_unique<Impl::Transfer>();
    t->owner = impl_.get();
    t->state = std::make_shared<SourceTransfer>();
    t->state->file = file;
    t->sink = std::move(sink);
    t->url = impl_->baseUrl + "/" + file;
    auto state = t->state;
    std::string problem;
    // The comma expression below stores Configure's answer in `problem` first. Only an empty
    // answer lets the handle be added; otherwise the branch is skipped and the text is kept.
    if (!(t->easy = curl_easy_init()))
        problem = "the transfer cannot be set up";
    else if (problem = impl_->Configure(*t); problem.empty() && curl_multi_add_handle(impl_->multi, t->easy) != CURLM_OK)
        problem = "the transfer cannot be started";
    if (!problem.empty()) {
        // Reported from the next poll like any other failure, never inside this call.
        state->error = t->url + ": " + problem;
        // The entry kept for Poll has no easy handle; the one that could not be started is freed
        // with `t` on return.
        auto failed = std::make_unique<Impl::Transfer>();
        failed->state = state;
        impl_->transfers.push_back(std::move(failed));
        return state;
    }
    impl_->transfers.push_back(std::move(t));
    return state;
}

void HttpContentSource::Poll() {
    // StartFile has already set the error of these entries; once marked as done, they are erased
    // by the Impl's poll that follows.
    for (auto& t : impl_->transfers)
        if (!t->easy && !t->state->done) t->state->done = true;  // failed to start
    impl_->Poll();
}

void HttpContentSource::WaitForActivity(std::chrono::milliseconds timeout) {
    // A pending catalogue is not waited for, because it runs in the HttpClient and not in this
    // multi handle.
    if (impl_->transfers.empty()) return;
    curl_multi_poll(impl_->multi, nullptr, 0, static_cast<int>(timeout.count()), nullptr);
}

bool HttpContentSource::HasPendingWork() const {
    return !impl_->transfers.empty() || impl_->pendingCatalogues > 0;
}

}  // namespace engine
