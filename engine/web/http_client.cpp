/*
 * Runs HTTP requests side by side on one libcurl multi handle and reports their ends from a frame
 * hook. Start sets up a transfer and adds it to the multi handle, or parks it as failed early.
 * Drive lets libcurl work and only marks what ended on the wire; Poll then fills in the operations
 * and runs observers and callbacks. Settle and WaitForActivity wait without completing anything,
 * so an operation becomes done in Poll or, as cancelled, in the client's destructor. The lists
 * have no lock, so calls belong on the thread that steps the frames.
 */
#include "engine/web/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/web/curl_multi_step.h"

namespace engine {

const char* ToString(HttpResult result) {
    switch (result) {
        case HttpResult::InProgress:
            return "in progress";
        case HttpResult::Success:
            return "success";
        case HttpResult::ProtocolError:
            return "protocol error";
        case HttpResult::ConnectionError:
            return "connection error";
        case HttpResult::Cancelled:
            return "cancelled";
    }
    return "unknown";
}

// Reports only the first setting that fails. Zero timeouts are refused because libcurl reads 0 as
// "use the default" for connecting and "no limit" for the whole transfer.
std::string ValidateHttpSettings(const HttpSettings& settings) {
    // The upper bound keeps the milliseconds inside a `long` and a request from waiting for ever in practice.
    constexpr double kLongest = 24 * 3600;
    auto valid = [&](double seconds) { return std::isfinite(seconds) && seconds > 0 && seconds <= kLongest; };
    if (!valid(settings.connectTimeoutSeconds)) return "the connect timeout must be more than 0 and at most a day";
    if (!valid(settings.totalTimeoutSeconds)) return "the total timeout must be more than 0 and at most a day";
    if (settings.maxResponseBytes == 0) return "the response size limit must be at least one byte";
    return {};
}

namespace {

/// libcurl's global set-up is not safe to race with other threads' first use; done once, never undone, since other
/// parts of the process may use libcurl too.
void InitCurlOnce() {
    static std::once_flag once;
    // If the set-up throws, call_once leaves the flag unset, so the next client that is
    // constructed tries again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl cannot start");
    });
}

bool HasHttpScheme(std::string_view url) {
    auto starts = [&](std::string_view prefix) {
        if (url.size() <= prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

// Rounds up so that a tiny positive time never becomes 0, which libcurl would not take as a limit:
// 0.0004 s is 0.4 ms and gives 1.
long Milliseconds(double seconds) {
    return static_cast<long>(std::ceil(seconds * 1000));
}

}  // namespace

struct HttpClient::Impl {
    std::vector<std::pair<int, Callback>> observers;
    int nextObserver = 1;

    /// One request in flight, or one that failed before it could start and completes at the next poll.
    struct Transfer {
        std::shared_ptr<HttpOperation> operation;
        Callback callback;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::string requestBody;
        std::string responseBody;
        std::size_t maxBytes = 0;
        bool tooLarge = false;
        std::string earlyError;  ///< Set: the request never started.
        char errorBuffer[CURL_ERROR_SIZE] = {};
        /// Set once the transfer has ended on the wire; its operation is done at the next poll.
        std::optional<CURLcode> ended;

        // The easy handle goes first because it still refers to the header list, which libcurl
        // does not copy. By now the handle must be out of the multi handle; PerformAndCollect or
        // CancelAll has removed it.
        ~Transfer() {
            if (easy) curl_easy_cleanup(easy);
            if (headers) curl_slist_free_all(headers);
        }
    };

    Impl(Runtime& runtime, HttpSettings settings) : runtime(runtime), settings(std::move(settings)) {}

    // libcurl calls this for each piece of the body that arrives; `user` is the transfer set as
    // CURLOPT_WRITEDATA.
    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
        auto& transfer = *static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        // The stored size never exceeds maxBytes, so the subtraction cannot wrap, whereas adding
        // `bytes` to the size could. With a limit of 10 and 8 bytes stored, 2 more fit and 3 stop
        // the transfer.
        if (bytes > transfer.maxBytes - transfer.responseBody.size()) {
            transfer.tooLarge = true;
            return 0;  // anything but `bytes` makes libcurl stop the transfer
        }
        transfer.responseBody.append(data, bytes);
        return bytes;
    }

    // Applies the options and gathers their results in `ok`, so one refused option fails the
    // request. The easy handle keeps raw pointers into `transfer`, which must therefore stay at
    // its address until the handle is cleaned up.
    std::string Configure(Transfer& transfer, const HttpRequest& request, const HttpSettings& limits) {
        CURL* easy = transfer.easy;
        transfer.maxBytes = limits.maxResponseBytes;
        // libcurl copies string options such as this one, so `request` need not outlive the call.
        bool ok = curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()) == CURLE_OK;
        ok &= curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
        ok &= curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
        // Keeps libcurl from using signals for its timeouts; signals act on the whole process, not
        // just on this transfer.
        ok &= curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
        ok &= curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(limits.connectTimeoutSeconds)) == CURLE_OK;
        ok &= curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(limits.totalTimeoutSeconds)) == CURLE_OK;
        ok &= curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
        ok &= curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
        if (!limits.caFile.empty()) ok &= curl_easy_setopt(easy, CURLOPT_CAINFO, limits.caFile.c_str()) == CURLE_OK;
        // size_t can hold values that the signed curl_off_t cannot, so the limit is capped before
        // the cast. This option can refuse an answer by its announced length; Write also catches a
        // body that came without one.
        const auto maxFile = static_cast<curl_off_t>(
            std::min<std::size_t>(limits.maxResponseBytes, std::numeric_limits<curl_off_t>::max()));
        ok &= curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, maxFile) == CURLE_OK;
        ok &= curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::Write) == CURLE_OK;
        ok &= curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
        ok &= curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer) == CURLE_OK;
        ok &= curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer) == CURLE_OK;
        if (request.method == HttpMethod::Post) {
            // CURLOPT_POSTFIELDS stores the pointer without copying, so the encoded body lives in
            // the transfer and must not change while the request runs.
            transfer.requestBody = EncodeForm(request.form);
            transfer.headers = curl_slist_append(transfer.headers, "Content-Type: application/x-www-form-urlencoded");
            // No "Expect: 100-continue" round trip for larger forms.
            if (transfer.headers) transfer.headers = curl_slist_append(transfer.headers, "Expect:");
            ok &= transfer.headers != nullptr;
            ok &= curl_easy_setopt(easy, CURLOPT_POST, 1L) == CURLE_OK;
            ok &= curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.requestBody.data()) == CURLE_OK;
            // The explicit size keeps libcurl from measuring the body as a C string; an empty form
            // is posted with size 0.
            ok &= curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                   static_cast<curl_off_t>(transfer.requestBody.size())) == CURLE_OK;
            ok &= curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers) == CURLE_OK;
        } else {
            ok &= curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
        }
        return ok ? std::string() : "the request cannot be set up";
    }

    // Returns an operation that is not done yet, even when the request has already failed: the
    // failure waits in failedEarly for the next Poll, so the caller sees both kinds of request end
    // in the same way.
    std::shared_ptr<HttpOperation> Start(HttpRequest request, Callback callback) {
        auto transfer = std::make_unique<Transfer>();
        transfer->operation = std::make_shared<HttpOperation>(request.method, request.url, request.label);
        transfer->callback = std::move(callback);
        auto operation = transfer->operation;
        // A request's settings replace the client's as a whole. One that sets only caFile gets the
        // default timeouts and size limit of HttpSettings, not those of the client.
        const HttpSettings& limits = request.settings ? *request.settings : settings;

        // The branches run in order and stop at the first failure, so the easy handle is created
        // only after the settings and the address have passed.
        if (std::string invalid = ValidateHttpSettings(limits); !invalid.empty()) {
            transfer->earlyError = "bad request settings: " + invalid;
        } else if (!HasHttpScheme(request.url)) {
            transfer->earlyError = "not an http:// or https:// address";
        } else if (!(transfer->easy = curl_easy_init())) {
            transfer->earlyError = "the request cannot be set up";
        } else if (std::string failed = Configure(*transfer, request, limits); !failed.empty()) {
            transfer->earlyError = failed;
        } else if (curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
            transfer->earlyError = "the request cannot be started";
        }
        if (!transfer->earlyError.empty()) {
            // The easy handle may still be null here, which cleanup accepts. The exchange leaves
            // null behind so that ~Transfer does not free it a second time.
            curl_easy_cleanup(std::exchange(transfer->easy, nullptr));
            failedEarly.push_back(std::move(transfer));
        } else {
            transfers.push_back(std::move(transfer));
        }
        return operation;
    }

    // Translates libcurl's result and the HTTP status into the operation's final state. The body
    // is moved out of the transfer, and a partial body of a failed transfer is dropped.
    void Finish(Transfer& transfer, CURLcode code) {
        auto& operation = *transfer.operation;
        if (code != CURLE_OK) {
            std::string reason;
            // The size is tested first because stopping from Write makes libcurl report a write
            // error, whose text would hide the real reason. Otherwise the detailed text in
            // errorBuffer is preferred to the general one for the code.
            if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
                reason = "the answer is larger than " + std::to_string(transfer.maxBytes) + " bytes";
            else if (transfer.errorBuffer[0] != '\0')
                reason = transfer.errorBuffer;
            else
                reason = curl_easy_strerror(code);
            operation.Finish(HttpResult::ConnectionError, 0, std::move(reason), {});
            return;
        }
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        if (status <= 0) {
            operation.Finish(HttpResult::ConnectionError, 0, "no HTTP answer", {});
        } else if (status >= 400) {
            operation.Finish(HttpResult::ProtocolError, static_cast<int>(status), "HTTP " + std::to_string(status),
                             std::move(transfer.responseBody));
        } else {
            // Redirects are not followed, so a 302 ends up here as a success with its own status
            // and body.
            operation.Finish(HttpResult::Success, static_cast<int>(status), {}, std::move(transfer.responseBody));
        }
    }

    /// Moves the transfers on without waiting and marks those that ended; completes none.
    void Drive() {
        if (transfers.empty()) return;
        // The helper has taken the easy handle out of the multi handle by the time this runs. The
        // transfer itself stays in the list, with its result, until Poll completes it.
        detail::PerformAndCollect<Transfer>(multi, [&](Transfer* done, CURLcode code) {
            for (auto& transfer : transfers) {
                if (transfer.get() != done) continue;
                transfer->ended = code;
                break;
            }
        });
    }

    // True for an empty list. Early failures are not looked at, since they have nothing left to
    // wait for.
    bool AllEnded() const {
        for (const auto& transfer : transfers)
            if (!transfer->ended) return false;
        return true;
    }

    void Poll() {
        // Taking the list over means that a request failing early inside a callback lands in a
        // fresh list and completes at the next poll. Early failures are reported ahead of the
        // transfers that ended on the wire, even if they were started later.
        std::vector<std::unique_ptr<Transfer>> finished = std::move(failedEarly);
        failedEarly.clear();
        for (auto& transfer : finished)
            transfer->operation->Finish(HttpResult::ConnectionError, 0, transfer->earlyError, {});

        // The ended transfers complete in the order they were started, whatever order the wire ended them in.
        Drive();
        for (auto it = transfers.begin(); it != transfers.end();) {
            if (!(*it)->ended) {
                ++it;
                continue;
            }
            Finish(**it, *(*it)->ended);
            // Moved out before the erase, so the operation and the callback live on for the second
            // loop, which walks only this local list. Callbacks may therefore start requests and
            // grow `transfers`.
            finished.push_back(std::move(*it));
            it = transfers.erase(it);
        }

        // Every operation of this poll is done before the first callback runs, so a callback sees a settled state.
        for (auto& transfer : finished) {
            // The copy is made anew for each transfer, so a change takes effect from the next one;
            // an observer removed during this round may still be called once more.
            const auto current = observers;  // An observer may add or remove observers.
            for (const auto& [id, observer] : current) {
                // Caught one by one, so a throwing observer stops neither the other observers nor
                // the request's callback.
                try {
                    observer(*transfer->operation);
                } catch (...) {
                    runtime.log().Error("HTTP completion observer failed");
                }
            }
            if (!transfer->callback) continue;
            try {
                transfer->callback(*transfer->operation);
            } catch (const std::exception& e) {
                runtime.log().Error(std::string("HTTP request callback failed: ") + e.what());
            } catch (...) {
                runtime.log().Error("HTTP request callback failed");
            }
        }
    }

    // Cancels whatever has not been completed, including transfers that ended on the wire but were
    // not polled yet. The handles leave the multi handle before clear() destroys the transfers,
    // and the callbacks are dropped without running.
    void CancelAll() {
        for (auto& transfer : transfers) {
            curl_multi_remove_handle(multi, transfer->easy);
            transfer->operation->Finish(HttpResult::Cancelled, 0, "cancelled", {});
        }
        for (auto& transfer : failedEarly)
            transfer->operation->Finish(HttpResult::Cancelled, 0, "cancelled", {});
        transfers.clear();
        failedEarly.clear();
    }

    Runtime& runtime;
    HttpSettings settings;
    CURLM* multi = nullptr;
    int hookId = 0;
    // Kept in starting order. Held by pointer because libcurl stores the transfers' addresses,
    // which must survive growth and erasure of the vector.
    std::vector<std::unique_ptr<Transfer>> transfers;
    std::vector<std::unique_ptr<Transfer>> failedEarly;
};

HttpClient::HttpClient(Runtime& runtime, HttpSettings settings) {
    if (std::string invalid = ValidateHttpSettings(settings); !invalid.empty())
        throw std::invalid_argument("HTTP settings: " + invalid);
    InitCurlOnce();
    impl_ = std::make_unique<Impl>(runtime, std::move(settings));
    impl_->multi = curl_multi_init();
    if (!impl_->multi) throw std::runtime_error("libcurl cannot start a transfer set");
    // Registered last, so that a constructor that throws earlier leaves no hook calling into a
    // client that does not exist.
    impl_->hookId = runtime.AddFrameHook(FramePhase::BeforeUpdate, [this] { Poll(); });
}

// The order matters: the hook goes first so no frame can poll a dying client, then the transfers
// leave the multi handle, and only then is that handle freed.
HttpClient::~HttpClient() {
    impl_->runtime.RemoveFrameHook(impl_->hookId);
    impl_->CancelAll();
    curl_multi_cleanup(impl_->multi);
}

int HttpClient::AddCompletionObserver(Callback observer) {
    const int id = impl_->nextObserver++;
    impl_->observers.emplace_back(id, std::move(observer));
    return id;
}

void HttpClient::RemoveCompletionObserver(int id) {
    // An unknown id removes nothing; ids count up from 1 and are not handed out again.
    std::erase_if(impl_->observers, [id](const auto& entry) { return entry.first == id; });
}

std::shared_ptr<HttpOperation> HttpClient::Send(HttpRequest request, Callback callback) {
    return impl_->Start(std::move(request), std::move(callback));
}

std::shared_ptr<HttpOperation> HttpClient::Get(std::string url, Callback callback) {
    return Send(HttpRequest{HttpMethod::Get, std::move(url), {}, std::nullopt, {}}, std::move(callback));
}

std::shared_ptr<HttpOperation> HttpClient::PostForm(std::string url, FormFields fields, Callback callback) {
    return Send(HttpRequest{HttpMethod::Post, std::move(url), std::move(fields), std::nullopt, {}}, std::move(callback));
}

const HttpSettings& HttpClient::settings() const {
    return impl_->settings;
}

std::size_t HttpClient::PendingCount() const {
    return impl_->transfers.size() + impl_->failedEarly.size();
}

void HttpClient::Poll() {
    impl_->Poll();
}

// Returns at once when an early failure or an ended transfer is waiting, since the next Poll
// already has something to complete and sleeping would only delay it.
void HttpClient::WaitForActivity(std::chrono::milliseconds timeout) {
    if (impl_->transfers.empty() || !impl_->failedEarly.empty()) return;
    for (const auto& transfer : impl_->transfers)
        if (transfer->ended) return;
    curl_multi_poll(impl_->multi, nullptr, 0, static_cast<int>(timeout.count()), nullptr);
}

// Drives before looking at the clock, so even a timeout of 0 moves the transfers on once.
bool HttpClient::Settle(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        impl_->Drive();
        if (impl_->AllEnded()) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The cast drops fractions, so less than one millisecond left counts as time up.
        if (left.count() <= 0) return false;
        // Sleeps in slices of at most 100 ms: with 250 ms left it waits up to 100, then drives and
        // checks again.
        curl_multi_poll(impl_->multi, nullptr, 0, static_cast<int>(std::min<long long>(left.count(), 100)), nullptr);
    }
}

bool HttpClient::HasTransfersUnderWay() const {
    return !impl_->AllEnded();
}

}  // namespace engine
