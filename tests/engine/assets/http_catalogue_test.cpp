/*
 * Runs the asset catalogue against a real HTTP server in the same process, which hands out the
 * built content folder from its own thread. A test opens the catalogue by URL, then starts an
 * operation and steps the runtime until it is done, since operations advance only with frames.
 * Results are checked through the operation, through its error text and through the files left in
 * the cache folder. A second fixture lowers the bytes taken in per frame and enlarges the sound,
 * so that one download has to spread over several frames.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "tests/engine/assets/catalogue_fixture.h"

namespace engine {
namespace {

using testing::CatalogueFixture;
using testing::ReadText;
using testing::WriteText;

/// The built content folder served as static files under "/content/" on a free loopback port.
struct HttpCatalogueTest : CatalogueFixture {
    // Binding comes before the thread starts, so port is known to Url() without any locking. The
    // constructor returns only once the server reports that it runs, so no test begins, and no
    // destructor calls stop(), while the server is still starting.
    explicit HttpCatalogueTest(std::size_t soundBytes = 64, AssetCatalogueSettings settings = {})
        : CatalogueFixture(soundBytes, std::move(settings)) {
        server.set_mount_point("/content", content.built.string());
        // One request per connection: a kept-alive connection would hold the server's stop for seconds.
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        // listen_after_bind() blocks until the server is stopped, hence the thread of its own.
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() has to come first: it makes listen_after_bind() return, and a join before it would
    // wait forever. Both happen before the members and the base fixture are destroyed, so the
    // thread never serves from an object that is gone.
    ~HttpCatalogueTest() override {
        server.stop();
        thread.join();
    }
    // The path follows the port directly, so it must begin with a slash. The default is the mount
    // point of the built content.
    std::string Url(const std::string& path = "/content") const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    httplib::Server server;
    int port = 0;
    std::thread thread;
};

// The same size query is made before and after the download: first it counts bytes still to fetch,
// then 0 because the files are in the cache.
TEST_F(HttpCatalogueTest, ALabelDownloadsFromTheServerAndLoads) {
    Open(Url());
    EXPECT_EQ(catalogue->Labels(), (std::vector<std::string>{"Menu", "Level"}));
    auto size = catalogue->GetDownloadSize("Menu");
    ASSERT_TRUE(Run(size));
    EXPECT_GT(size->bytes(), 0u);

    auto download = catalogue->DownloadDependencies("Menu");
    ASSERT_TRUE(Run(download));
    ASSERT_TRUE(download->Succeeded()) << download->error();
    auto cached = catalogue->GetDownloadSize("Menu");
    ASSERT_TRUE(Run(cached));
    EXPECT_EQ(cached->bytes(), 0u);

    auto load = catalogue->LoadAssets("Menu");
    ASSERT_TRUE(Run(load));
    ASSERT_TRUE(load->Succeeded()) << load->error();
    EXPECT_EQ(load->assets()[0].asset.As<Texture>()->width, 3);
}

TEST_F(HttpCatalogueTest, ATamperedOrMissingFileOnTheServerIsAFailedDownload) {
    Open(Url());
    // The files are changed after Open(), so the catalogue in memory still describes the original
    // content.
    const auto picture = content.BuiltFile(report, "Menu", "Pic");
    std::string bytes = ReadText(picture);
    // XOR with a nonzero value is sure to change the byte while the file keeps its length, so only
    // the content can give the change away.
    bytes[bytes.size() / 2] ^= 0x55;
    WriteText(picture, bytes);
    std::filesystem::remove(content.BuiltFile(report, "Menu", "Data"));

    auto download = catalogue->DownloadDependencies("Menu");
    ASSERT_TRUE(Run(download));
    EXPECT_FALSE(download->Succeeded());
    // Two bad files do not stop the others: the error counts the failures, and the intact Crate
    // still reaches the cache.
    EXPECT_NE(download->error().find("2 of 4 files"), std::string::npos) << download->error();
    EXPECT_FALSE(std::filesystem::exists(CacheFile("Menu", "Pic")));
    EXPECT_FALSE(std::filesystem::exists(CacheFile("Menu", "Data")));
    EXPECT_TRUE(std::filesystem::exists(CacheFile("Menu", "Crate")));

    // The group download reports a count, whereas loading one asset gives the reason for its own
    // file.
    auto missing = catalogue->LoadAsset("Data");
    ASSERT_TRUE(Run(missing));
    EXPECT_FALSE(missing->Succeeded());
    EXPECT_NE(missing->error().find("HTTP 404"), std::string::npos) << missing->error();
    auto tampered = catalogue->LoadAsset("Pic");
    ASSERT_TRUE(Run(tampered));
    EXPECT_NE(tampered->error().find("does not match its hash"), std::string::npos) << tampered->error();
    // Failed transfers may leave no file with a leading dot in the cache folder.
    for (const auto& item : std::filesystem::directory_iterator(catalogue->cacheFolder()))
        EXPECT_FALSE(item.path().filename().string().starts_with(".")) << item.path();
}

// Open() is not used here, because the catalogue itself is what fails: first it is absent, then it
// is cut off in the middle of its JSON. Neither attempt may leave labels behind.
TEST_F(HttpCatalogueTest, ACatalogueTheServerDoesNotHaveFailsToLoad) {
    auto missing = catalogue->Initialize(Url("/elsewhere"));
    ASSERT_TRUE(Run(missing));
    EXPECT_FALSE(missing->Succeeded());
    EXPECT_NE(missing->error().find("HTTP 404"), std::string::npos) << missing->error();

    // The URL given to the catalogue names a folder; catalogue.json is looked up below it, so the
    // handler answers for that full path.
    server.Get("/broken/catalogue.json", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{\"format\": 1", "application/json");
    });
    auto broken = catalogue->LoadCatalogue(Url("/broken"));
    ASSERT_TRUE(Run(broken));
    EXPECT_NE(broken->error().find("is not valid JSON"), std::string::npos) << broken->error();
    EXPECT_TRUE(catalogue->Labels().empty());
}

/// A server faster than the frame budget: the rest waits in the transfer for the next frames.
struct ThrottledHttpCatalogueTest : HttpCatalogueTest {
    // Static because it is called for the base constructor's arguments, before this object exists.
    static AssetCatalogueSettings Throttled() {
        AssetCatalogueSettings settings;
        settings.sources.httpBytesPerFrame = 64 * 1024;
        return settings;
    }
    // A sound of 3 MiB is 48 times the budget of 64 KiB per frame, so it cannot arrive within one
    // frame.
    ThrottledHttpCatalogueTest() : HttpCatalogueTest(3 * 1024 * 1024, Throttled()) {}
};

TEST_F(ThrottledHttpCatalogueTest, AFrameTakesInAboutItsBudget) {
    Open(Url());
    auto download = catalogue->DownloadDependencies("Menu");
    std::uint64_t last = 0;
    int frames = 0;
    vexor::test::StepUntil([&] { return download->IsDone(); }, [&] {
        rt.Step(1.0 / 60);
        ++frames;
        // One network read may overshoot the budget; libcurl reads at most its buffer (512 KiB) at a time.
        EXPECT_LE(download->downloadedBytes() - last, 64u * 1024 + 512 * 1024);
        // Kept for the next frame's difference. The subtraction is unsigned, so a count that ran
        // backwards would wrap to a huge value and fail the check too.
        last = download->downloadedBytes();
        if (!download->IsDone()) catalogue->WaitForActivity(std::chrono::milliseconds(20));
    });
    ASSERT_TRUE(download->Succeeded()) << download->error();
    // With at most 64 + 512 = 576 KiB per frame, 3072 KiB need at least 5.33 frames, hence 6.
    EXPECT_GE(frames, 6);
    EXPECT_TRUE(std::filesystem::exists(CacheFile("Menu", "Beep")));
}

TEST_F(ThrottledHttpCatalogueTest, SettlingRunsTheDownloadsToTheirEndAndTheNextFrameSeesThemDone) {
    Open(Url());
    auto download = catalogue->DownloadDependencies("Menu");
    rt.Step(1.0 / 60);  // the operation asks for its files
    ASSERT_FALSE(download->IsDone());
    // Many frames' budget at once, yet no operation moves until the next frame.
    ASSERT_TRUE(catalogue->Settle(std::chrono::seconds(60)));
    // The file is complete on disk, but the operation learns of it only in the next Step().
    EXPECT_FALSE(download->IsDone());
    EXPECT_TRUE(std::filesystem::exists(CacheFile("Menu", "Beep")));
    rt.Step(1.0 / 60);
    ASSERT_TRUE(download->IsDone());
    EXPECT_TRUE(download->Succeeded()) << download->error();
    EXPECT_TRUE(catalogue->Settle(std::chrono::seconds(0))) << "nothing is left under way";
}

}  // namespace
}  // namespace engine
