#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/web/form_encoding.h"
#include "engine/web/http_operation.h"

namespace engine {

class Runtime;

/// Limits and trust of requests.
struct HttpSettings {
    /// Longest wait for the connection (and TLS handshake) to be made.
    double connectTimeoutSeconds = 10;
    /// Longest time a whole request may take; past it the request fails like a lost connection.
    double totalTimeoutSeconds = 30;
    /// Largest answer body; a larger one fails the request.
    std::size_t maxResponseBytes = 4 * 1024 * 1024;
    /// PEM file of the certificate authorities that HTTPS servers are checked against; empty: the system's store.
    /// The server's certificate and host name are always verified.
    std::string caFile;
};

/// Why a set of settings cannot be used, or empty when it can.
std::string ValidateHttpSettings(const HttpSettings& settings);

/// One request. `form` is sent, encoded, as the body of a POST and ignored for a GET.
struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    FormFields form;
    /// These requests' own limits and trust; none: the client's.
    std::optional<HttpSettings> settings;
    /// A name for transcripts and observers (never a secret: it may be printed).
    std::string label;
};

/// HTTP and HTTPS requests that never block the frame.
///
/// Added to the runtime as a service (`runtime.AddService<HttpClient>(runtime, settings)`). Every call returns at
/// once with an operation object; the transfers run side by side and are stepped by a BeforeUpdate frame hook, on
/// the main thread, which also observes their completions: the operation becomes done and then its callback runs,
/// exactly once. A callback never runs inside the call that started the request, nor on another thread. A callback
/// may start new requests; one that throws is logged and the other completions go on.
///
/// Only "http://" and "https://" addresses are requested; redirects are not followed. A request fails (status 0,
/// a reason in `error()`) when the connection cannot be made or is lost, when it outlasts its timeouts, when the
/// server's certificate does not verify, or when the answer's body is larger than the limit.
///
/// Destroying the client with requests pending cancels them: their operations are done and cancelled and none of
/// their callbacks runs, so no callback reaches objects that may already be gone.
///
/// Nothing is logged about a request but a failing callback: bodies and addresses may carry keys and tokens.
class HttpClient {
public:
    using Callback = std::function<void(const HttpOperation&)>;

    /// `runtime` must outlive the client (it does when the client is one of its services). Settings that
    /// `ValidateHttpSettings` refuses throw `std::invalid_argument`.
    explicit HttpClient(Runtime& runtime, HttpSettings settings = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    std::shared_ptr<HttpOperation> Send(HttpRequest request, Callback callback = {});
    std::shared_ptr<HttpOperation> Get(std::string url, Callback callback = {});
    /// POSTs the fields as an `application/x-www-form-urlencoded` body, in their order.
    std::shared_ptr<HttpOperation> PostForm(std::string url, FormFields fields, Callback callback = {});

    const HttpSettings& settings() const;
    /// Requests started and not done yet.
    std::size_t PendingCount() const;

    /// Observers of every completed request (after its operation is done, before its callback), e.g. a transcript;
    /// they see the operation, whose body may hold credentials: an observer prints only what it must.
    int AddCompletionObserver(Callback observer);
    void RemoveCompletionObserver(int id);

    /// Moves the transfers on and completes the finished ones; the frame hook calls it each frame.
    void Poll();
    /// Sleeps until a transfer has news or `timeout` has passed; at once when nothing is pending. For tools and
    /// tests that step frames in a loop: the frame loop itself never waits here.
    void WaitForActivity(std::chrono::milliseconds timeout);
    /// Lets every pending transfer run to its end, waiting up to `timeout` of real time, without completing any: the
    /// next `Poll` completes all of them at once, in the order they were started. Answers whether every one ended.
    /// For runs on simulated time, whose course must not depend on how fast the network answers.
    bool Settle(std::chrono::milliseconds timeout);
    /// Some transfer has not ended on the wire yet (one that ended still counts in `PendingCount` until a poll).
    bool HasTransfersUnderWay() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
