/*
 * Exercises HttpClient against a real server on the loopback address, over plain HTTP and over
 * TLS. Requests are started on the client, the helpers alternate between waiting for network
 * activity and stepping the runtime, and the operations complete inside those frames. The tests
 * then compare the operation's result, status, error and body with what the server was told to
 * send or has recorded. They also cover limits, parallel requests, settling, cancellation and use
 * from a routine.
 */
#include "engine/web/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"
#include "tests/engine/web/closed_port.h"
#include "tests/engine/web/test_http_server.h"
#include "tests/support/step_until.h"

namespace engine {
namespace {

using Ops = std::vector<std::shared_ptr<HttpOperation>>;
using namespace std::chrono_literals;

HttpSettings QuickSettings() {
    HttpSettings settings;
    // Long enough for a loaded machine under the sanitizers; the tests of the limits set their own.
    settings.connectTimeoutSeconds = 10;
    settings.totalTimeoutSeconds = 30;
    // 1 MiB: far above the short answers used here and far below the 64 MiB that the server sends
    // for its huge paths.
    settings.maxResponseBytes = 1024 * 1024;
    return settings;
}

class HttpClientTest : public ::testing::Test {
protected:
    /// Steps frames until every operation is done (or the tests' patience, in wall time, has run out).
    bool StepUntilDone(const Ops& ops) {
        // An empty list counts as done at once.
        return StepUntil([&] {
            for (const auto& op : ops)
                if (!op->IsDone()) return false;
            return true;
        });
    }
    template <class F>
    bool StepUntil(F condition) {
        // Both halves are needed: the wait gives the sockets time to move, and the step is where
        // finished transfers become completed operations.
        return vexor::test::StepUntil(condition, [this] {
            client->WaitForActivity(20ms);
            runtime.Step(1.0 / 60);
        });
    }

    // The client is built on this runtime, so the runtime is declared before it and outlives it.
    Runtime runtime;
    test::TestHttpServer server;
    // Declared after the server: destroyed first, so pending requests are cancelled before the server stops.
    std::unique_ptr<HttpClient> client = std::make_unique<HttpClient>(runtime, QuickSettings());
};

// Follows one request from start to end, from both sides: what the operation reports and what the
// server received.
TEST_F(HttpClientTest, PostsTheFormInOrderAndCompletesThroughTheFrameLoop) {
    int calls = 0;
    bool doneInCallback = false;
    auto op =
        client->PostForm(server.Url("/echo"), {{"cid", "10001"}, {"user_name", "& = + % Ñoño"}, {"app_version", "3"}},
                         [&](const HttpOperation& done) {
                             ++calls;
                             doneInCallback = done.IsDone();
                         });
    // Even a very fast answer may not complete the operation here, because no frame has been
    // stepped yet.
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(calls, 0) << "no callback inside the starting call";
    ASSERT_TRUE(StepUntilDone({op}));

    EXPECT_TRUE(op->Succeeded());
    EXPECT_EQ(op->result(), HttpResult::Success);
    EXPECT_EQ(op->statusCode(), 200);
    EXPECT_EQ(op->error(), "");
    // The second value holds every special case: "&" gives %26, "=" gives %3D, "+" gives %2B, "%"
    // gives %25, spaces give + and "ñ" gives %C3%B1. The path /echo returns the body unchanged, so
    // the same string is expected on both sides.
    const std::string expected = "cid=10001&user_name=%26+%3D+%2B+%25+%C3%91o%C3%B1o&app_version=3";
    EXPECT_EQ(op->body(), expected);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(doneInCallback);

    const auto requests = server.Requests();
    // An assertion that stops the test, since the lines below index the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/echo");
    EXPECT_EQ(requests[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].body, expected);
}

TEST_F(HttpClientTest, GetsABody) {
    // The answer has to be registered before the request, or the server would reply 404 for this
    // path.
    server.Answer("/version.txt", 200, "7\n");
    auto op = client->Get(server.Url("/version.txt"));
    ASSERT_TRUE(StepUntilDone({op}));
    EXPECT_TRUE(op->Succeeded());
    EXPECT_EQ(op->body(), "7\n");
    EXPECT_EQ(op->method(), HttpMethod::Get);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "GET");
}

// An answer with an error status is a ProtocolError, as opposed to the ConnectionError of a
// request that got no usable answer. The body is kept so that callers can read the server's
// explanation.
TEST_F(HttpClientTest, ErrorStatusesFailWithTheirCodeAndKeepTheBody) {
    for (int status : {400, 403, 404, 422, 500}) {
        const std::string path = "/status" + std::to_string(status);
        server.Answer(path, status, "reason " + std::to_string(status));
        auto op = client->PostForm(server.Url(path), {{"cid", "20002"}});
        ASSERT_TRUE(StepUntilDone({op}));
        EXPECT_FALSE(op->Succeeded()) << status;
        EXPECT_EQ(op->result(), HttpResult::ProtocolError) << status;
        EXPECT_EQ(op->statusCode(), status);
        // The error is built from the number alone; the phrase the server sends with it, such as
        // "Forbidden" for 403, does not appear.
        EXPECT_EQ(op->error(), "HTTP " + std::to_string(status));
        EXPECT_EQ(op->body(), "reason " + std::to_string(status));
    }
}

// Covers three ways to get no answer: nobody listening, a connection closed early and a server
// that stays silent. All must look the same to the caller apart from the error text.
TEST_F(HttpClientTest, TransportFailuresEndWithStatusZeroAndAReason) {
    struct Case {
        const char* name;
        std::string url;
        // Only the silent server has to run into this limit, so it alone gets a short one; the
        // other two fail by themselves.
        double totalTimeout;
    };
    const Case cases[] = {
        {"connection refused", "http://127.0.0.1:" + std::to_string(test::ClosedLoopbackPort()) + "/API", 10},
        {"closed without an answer", server.Url("/close"), 10},
        {"never answers", server.Url("/hang"), 0.3},
    };
    for (const auto& c : cases) {
        HttpSettings limits = QuickSettings();
        limits.totalTimeoutSeconds = c.totalTimeout;
        int calls = 0;
        // The limits travel with the request and replace those the client was built with, so one
        // client serves all the cases.
        auto op =
            client->Send({HttpMethod::Post, c.url, {{"cid", "1"}}, limits, {}}, [&](const HttpOperation&) { ++calls; });
        ASSERT_TRUE(StepUntilDone({op})) << c.name;
        EXPECT_EQ(op->result(), HttpResult::ConnectionError) << c.name;
        EXPECT_FALSE(op->Succeeded()) << c.name;
        // Zero is not an HTTP status, so it marks that no answer was accepted.
        EXPECT_EQ(op->statusCode(), 0) << c.name;
        EXPECT_FALSE(op->error().empty()) << c.name;
        EXPECT_EQ(op->body(), "") << c.name;
        EXPECT_EQ(calls, 1) << c.name;
    }
}

TEST_F(HttpClientTest, ATimedOutRequestSaysSo) {
    HttpSettings limits = QuickSettings();
    limits.totalTimeoutSeconds = 0.2;
    auto op = client->Send({HttpMethod::Get, server.Url("/hang"), {}, limits, {}});
    ASSERT_TRUE(StepUntilDone({op}));
    EXPECT_NE(op->error().find("timed out"), std::string::npos) << op->error();
}

// The limit is inclusive: 1000 bytes pass and 1001 fail. The path /huge announces its size in
// Content-Length, while /huge-chunked announces none, so there the excess only shows as the data
// arrives.
TEST_F(HttpClientTest, AnswersLargerThanTheLimitFail) {
    HttpSettings limits = QuickSettings();
    limits.maxResponseBytes = 1000;
    server.Answer("/exact", 200, std::string(1000, 'a'));
    server.Answer("/one-more", 200, std::string(1001, 'a'));
    struct Case {
        const char* path;
        bool fits;
    };
    for (const Case& c :
         {Case{"/exact", true}, Case{"/one-more", false}, Case{"/huge", false}, Case{"/huge-chunked", false}}) {
        auto op = client->Send({HttpMethod::Get, server.Url(c.path), {}, limits, {}});
        ASSERT_TRUE(StepUntilDone({op})) << c.path;
        EXPECT_EQ(op->Succeeded(), c.fits) << c.path;
        if (c.fits) {
            EXPECT_EQ(op->body().size(), 1000u);
        } else {
            // The server did send status 200, but an answer that is too large is reported as if
            // there were none: no status and no partial body.
            EXPECT_EQ(op->statusCode(), 0) << c.path;
            EXPECT_EQ(op->body(), "") << c.path;
            EXPECT_NE(op->error().find("larger than 1000 bytes"), std::string::npos) << c.path << ": " << op->error();
        }
    }
}

TEST_F(HttpClientTest, RunsSeveralRequestsAtOnce) {
    // The server answers none of them until all three are waiting at the same time.
    server.SetTogetherCount(3);
    Ops ops;
    for (int i = 0; i < 3; ++i)
        ops.push_back(client->Get(server.Url("/together")));
    // Requests count as pending from the call that starts them, before any frame has run.
    EXPECT_EQ(client->PendingCount(), 3u);
    ASSERT_TRUE(StepUntilDone(ops));
    for (const auto& op : ops) {
        EXPECT_TRUE(op->Succeeded()) << op->error();
        EXPECT_EQ(op->body(), "together");
    }
    EXPECT_EQ(client->PendingCount(), 0u);
}

TEST_F(HttpClientTest, AHangingRequestDoesNotHoldBackAnother) {
    auto hanging = client->Get(server.Url("/hang"));
    auto quick = client->Get(server.Url("/echo"));
    ASSERT_TRUE(StepUntilDone({quick}));
    EXPECT_TRUE(quick->Succeeded());
    // Still open when the test ends. The fixture destroys the client first, which cancels it.
    EXPECT_FALSE(hanging->IsDone());
}

// Separates the two stages of a request: Settle only brings the transfers to their end, and the
// following frame completes the operations and runs the callbacks.
TEST_F(HttpClientTest, SettlingEndsTheTransfersAndTheNextFrameCompletesThemInStartOrder) {
    server.Answer("/a", 200, "a");
    server.Answer("/b", 404, "b");
    std::vector<std::string> completed;
    auto record = [&](const HttpOperation& op) { completed.push_back(op.body()); };
    Ops ops;
    // Started in an order that differs from the names, so the check below can tell start order
    // from sorted order.
    for (const char* path : {"/b", "/a", "/echo"})
        ops.push_back(client->Get(server.Url(path), record));

    ASSERT_TRUE(client->Settle(15s));
    EXPECT_FALSE(client->HasTransfersUnderWay());
    for (const auto& op : ops)
        EXPECT_FALSE(op->IsDone()) << "settling completes nothing";
    EXPECT_EQ(client->PendingCount(), 3u);
    EXPECT_TRUE(completed.empty());

    // A single frame has to complete all three.
    runtime.Step(1.0 / 60);
    for (const auto& op : ops)
        EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(ops[0]->statusCode(), 404);
    // The last entry is empty because a GET to /echo has no body to send back.
    EXPECT_EQ(completed, (std::vector<std::string>{"b", "a", ""}));
    EXPECT_EQ(client->PendingCount(), 0u);
}

// Settle returns false when its time is up and leaves the transfer running; it does not cancel the
// request.
TEST_F(HttpClientTest, SettlingGivesUpOnARequestThatNeverEnds) {
    auto hanging = client->Get(server.Url("/hang"));
    EXPECT_FALSE(client->Settle(50ms));
    EXPECT_TRUE(client->HasTransfersUnderWay());
    EXPECT_FALSE(hanging->IsDone());
}

TEST_F(HttpClientTest, DestroyingTheClientCancelsPendingRequestsWithoutCallingBack) {
    int calls = 0;
    auto hanging = client->Get(server.Url("/hang"), [&](const HttpOperation&) { ++calls; });
    auto badAddress = client->Get("ftp://127.0.0.1/x", [&](const HttpOperation&) { ++calls; });
    // Waits until the server has read the request, so that destroying the client interrupts a
    // transfer that is really under way.
    ASSERT_TRUE(StepUntil([&] { return server.HangingCount() == 1; }));
    // No frame runs between this call and the reset below, so this request is cancelled before it
    // can complete.
    auto unstarted = client->Get(server.Url("/echo"), [&](const HttpOperation&) { ++calls; });
    // The bad address may already have failed and called back in one of the frames above, so the
    // count is taken here instead of being assumed to be zero.
    const int callsBefore = calls;

    client.reset();
    runtime.Step(1.0 / 60);  // the frame hook is gone with the client

    // The bad address is left out: it may have ended with its own error before the cancellation,
    // so only its being done is checked.
    for (const auto& op : {hanging, unstarted}) {
        EXPECT_TRUE(op->IsDone());
        EXPECT_TRUE(op->IsCancelled());
        EXPECT_FALSE(op->Succeeded());
        EXPECT_EQ(op->statusCode(), 0);
    }
    EXPECT_TRUE(badAddress->IsDone());
    EXPECT_EQ(calls, callsBefore) << "no callback after the client is gone";
}

// A bad address is reported like other failures, through the operation and its callback in the
// next frame. Callers thus need no separate path for errors raised by the starting call.
TEST_F(HttpClientTest, UnusableAddressesFailInALaterFrame) {
    for (const char* url : {"", "ftp://127.0.0.1/file", "file:///etc/passwd", "127.0.0.1/API"}) {
        int calls = 0;
        auto op = client->Get(url, [&](const HttpOperation&) { ++calls; });
        EXPECT_FALSE(op->IsDone()) << url;
        EXPECT_EQ(calls, 0) << url;
        // One step is enough and nothing has to be waited for, as these addresses are refused
        // before any connection.
        runtime.Step(1.0 / 60);
        EXPECT_EQ(op->result(), HttpResult::ConnectionError) << url;
        EXPECT_EQ(op->error(), "not an http:// or https:// address") << url;
        EXPECT_EQ(calls, 1) << url;
    }
}

// The exception must stay inside the client: it ends up in the runtime's log with its message, and
// neither the frame nor the second request suffers from it.
TEST_F(HttpClientTest, ACallbackThatThrowsIsLoggedAndTheOthersStillRun) {
    auto first = client->Get(server.Url("/echo"), [](const HttpOperation&) { throw std::runtime_error("boom"); });
    bool secondCalled = false;
    auto second = client->Get(server.Url("/echo"), [&](const HttpOperation&) { secondCalled = true; });
    ASSERT_TRUE(StepUntilDone({first, second}));
    runtime.Step(1.0 / 60);
    EXPECT_TRUE(secondCalled);
    EXPECT_TRUE(runtime.log().Contains("HTTP request callback failed: boom", LogLevel::Error));
}

TEST_F(HttpClientTest, ARoutineWaitsForTheRequest) {
    server.Answer("/version.txt", 200, "12");
    std::string seen;
    bool finished = false;
    // The lambda is kept in a named variable because the coroutine reads its captures through the
    // closure, which has to live until the last resume.
    auto routine = [&]() -> Routine {
        auto op = client->Get(server.Url("/version.txt"));
        co_await WaitForOperation(op);
        seen = op->body();
        finished = true;
    };
    runtime.routines().Start(routine());
    // Starting runs the routine to the wait at most, since the request cannot complete before a
    // frame is stepped.
    EXPECT_FALSE(finished);
    ASSERT_TRUE(StepUntil([&] { return finished; }));
    EXPECT_EQ(seen, "12");
}

// Zero is refused for both limits. The constructor throws, whereas Send reports the same mistake
// through the operation, as it does for bad addresses.
TEST_F(HttpClientTest, RefusesSettingsThatWouldLetARequestWaitForEver) {
    HttpSettings noTimeout = QuickSettings();
    noTimeout.totalTimeoutSeconds = 0;
    EXPECT_THROW(HttpClient(runtime, noTimeout), std::invalid_argument);
    HttpSettings noLimit = QuickSettings();
    noLimit.maxResponseBytes = 0;
    EXPECT_THROW(HttpClient(runtime, noLimit), std::invalid_argument);

    auto op = client->Send({HttpMethod::Get, server.Url("/echo"), {}, noTimeout, {}});
    runtime.Step(1.0 / 60);
    EXPECT_EQ(op->result(), HttpResult::ConnectionError);
    EXPECT_NE(op->error().find("timeout"), std::string::npos);
}

/// HTTPS against a server with a private, self-signed certificate.
class HttpsTest : public ::testing::Test {
protected:
    // The random number in the name keeps test processes that run at the same time out of each
    // other's folders.
    static std::filesystem::path MakeFolder() {
        std::random_device seed;
        auto folder = std::filesystem::temp_directory_path() / ("vexor_https_" + std::to_string(seed()));
        std::filesystem::create_directories(folder);
        return folder;
    }
    // Members are destroyed only after this body has run, so client and server are reset by hand
    // to be gone before their folder is removed. The client goes first, as in the plain fixture.
    ~HttpsTest() override {
        client.reset();
        server.reset();
        std::filesystem::remove_all(folder);
    }
    // Returns the operation even if the patience ran out, so callers have to assert IsDone before
    // they read it.
    std::shared_ptr<HttpOperation> GetEcho(std::string caFile) {
        HttpSettings limits = QuickSettings();
        limits.caFile = std::move(caFile);
        auto op = client->Send({HttpMethod::Get, server->Url("/echo"), {}, limits, {}});
        vexor::test::StepUntil([&] { return op->IsDone(); }, [this] {
            client->WaitForActivity(20ms);
            runtime.Step(1.0 / 60);
        });
        return op;
    }

    // The order of these members is a chain: the folder holds the certificate files, and the
    // server loads those files when it is built.
    std::filesystem::path folder = MakeFolder();
    test::TlsFiles tls = test::WriteSelfSignedCertificate(folder);
    Runtime runtime;
    std::unique_ptr<test::TestHttpServer> server = std::make_unique<test::TestHttpServer>(tls);
    std::unique_ptr<HttpClient> client = std::make_unique<HttpClient>(runtime, QuickSettings());
};

// The handshake fails before any HTTP is exchanged, which is why the status stays zero.
TEST_F(HttpsTest, RefusesACertificateThatDoesNotVerify) {
    auto op = GetEcho("");
    ASSERT_TRUE(op->IsDone());
    EXPECT_EQ(op->result(), HttpResult::ConnectionError);
    EXPECT_EQ(op->statusCode(), 0);
    EXPECT_NE(op->error().find("certificate"), std::string::npos) << op->error();
}

TEST_F(HttpsTest, TrustsAServerSignedByTheGivenAuthorityFile) {
    // The certificate is its own issuer, so the same file serves as the authority that vouches for
    // it.
    auto op = GetEcho(tls.certificate.string());
    ASSERT_TRUE(op->IsDone());
    EXPECT_TRUE(op->Succeeded()) << op->error();
    EXPECT_EQ(op->statusCode(), 200);
}

}  // namespace
}  // namespace engine
