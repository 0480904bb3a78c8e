#pragma once

#include <string>
#include <utility>

namespace engine {

enum class HttpMethod { Get, Post };

/// How a request ended.
enum class HttpResult {
    InProgress,       ///< Not done yet.
    Success,          ///< An answer with a status below 400.
    ProtocolError,    ///< An answer with a status of 400 or more; its status and body are kept.
    ConnectionError,  ///< No complete answer: refused, lost, timed out, bad address, certificate refused, too large.
    Cancelled,        ///< The client was destroyed first.
};

const char* ToString(HttpResult result);

/// The handle of one HTTP request, for routines: `co_await WaitForOperation(op)`.
///
/// It is done in the frame in which the request ends, just before the request's callback runs, and then holds what
/// the callback gets. Every request ends: an answer, a failure, the client's timeouts, or the client's destruction
/// (cancelled; no callback then).
class HttpOperation {
public:
    HttpOperation(HttpMethod method, std::string url, std::string label = {})
        : method_(method), url_(std::move(url)), label_(std::move(label)) {}

    bool IsDone() const { return result_ != HttpResult::InProgress; }
    bool IsCancelled() const { return result_ == HttpResult::Cancelled; }
    /// An answer came and its status is below 400.
    bool Succeeded() const { return result_ == HttpResult::Success; }
    HttpResult result() const { return result_; }

    HttpMethod method() const { return method_; }
    const std::string& url() const { return url_; }
    /// What the caller called the request (e.g. "cid 20002"), for transcripts; never a secret.
    const std::string& label() const { return label_; }
    /// The answer's status code; 0 when no complete answer came (connection error, timeout, cancelled).
    int statusCode() const { return statusCode_; }
    /// Why the request failed ("HTTP 404" for an error status, the transport's reason otherwise); empty on success.
    const std::string& error() const { return error_; }
    /// The answer's body (also for an error status); empty when no complete answer came.
    const std::string& body() const { return body_; }

private:
    friend class HttpClient;
    void Finish(HttpResult result, int statusCode, std::string error, std::string body) {
        result_ = result;
        statusCode_ = statusCode;
        error_ = std::move(error);
        body_ = std::move(body);
    }

    HttpMethod method_;
    std::string url_;
    std::string label_;
    HttpResult result_ = HttpResult::InProgress;
    int statusCode_ = 0;
    std::string error_;
    std::string body_;
};

}  // namespace engine
