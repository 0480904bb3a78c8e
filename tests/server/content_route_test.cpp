/*
 * Checks over real HTTP which files the server hands out below /content/. The fixture lays out a
 * folder with ordinary files, links and a hidden file, puts a secret beside it, and then starts
 * the server on it. One test reads what should be served, with its length; another asks for what
 * must not be, and expects the same 404 each time.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/server/server_test_support.h"

namespace vexor::server::testing {
namespace {

// Binary mode keeps the bytes as given, so lengths can be compared exactly. The stream is a
// temporary, closed at the end of the statement, so the file is complete before the server starts.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

/// content/ holds a catalogue, a nested group file, an empty file, a hidden file and links; next to it lies a
/// secret that must never be served.
class ContentRoute : public ServerTest {
protected:
    // The files and contentFolder are in place before StartServer is called; keep that order when
    // adding more.
    ContentRoute() {
        const auto root = folder_.Path() / "content";
        Write(root / "catalogue.json", R"({"groups": ["city1"]})");
        Write(root / "groups" / "city1" / "bundle.bin", std::string(200'000, '\x5a'));
        Write(root / "empty.txt", "");
        Write(root / ".env", "hidden");
        Write(folder_.Path() / "secret.txt", "the secret");
        std::filesystem::create_symlink(folder_.Path() / "secret.txt", root / "link_out.txt");
        std::filesystem::create_symlink(root / "catalogue.json", root / "link_in.json");
        // Leads back to the parent folder, so /content/up/secret.txt would reach the secret
        // without any ".." in the path.
        std::filesystem::create_directory_symlink(folder_.Path(), root / "up");
        options_.contentFolder = root;
        StartServer();
    }
};

TEST_F(ContentRoute, ServesFilesWithTheirLengthAndAnswersHead) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(kClientTimeoutSeconds, 0);
    client.set_write_timeout(kClientTimeoutSeconds, 0);
    const auto catalogue = client.Get("/content/catalogue.json");
    // A request that got no reply yields an empty result, which must not be dereferenced.
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->status, 200);
    EXPECT_EQ(catalogue->body, R"({"groups": ["city1"]})");
    EXPECT_EQ(catalogue->get_header_value("Content-Type"), "application/json");

    const auto bundle = client.Get("/content/groups/city1/bundle.bin");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->status, 200);
    EXPECT_EQ(bundle->body, std::string(200'000, '\x5a'));
    EXPECT_EQ(bundle->get_header_value("Content-Length"), "200000");

    // HEAD must announce the same length as GET while sending no body.
    const auto head = client.Head("/content/groups/city1/bundle.bin");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Length"), "200000");
    EXPECT_TRUE(head->body.empty());

    const auto empty = client.Get("/content/empty.txt");
    ASSERT_TRUE(empty);
    // An empty file exists, so it is 200 with length 0 and not a 404.
    EXPECT_EQ(empty->status, 200);
    EXPECT_EQ(empty->get_header_value("Content-Length"), "0");
}

TEST_F(ContentRoute, NothingOutsideTheFolderOrBehindALinkIsServed) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(kClientTimeoutSeconds, 0);
    client.set_write_timeout(kClientTimeoutSeconds, 0);
    client.set_url_encode(false);  // the paths go out byte for byte
    // Covers dot segments, plain and percent-encoded, absolute paths, links, hidden files,
    // folders, an encoded NUL and backslashes. link_in.json is refused although its target is
    // served under its own name: being a link is enough.
    for (const char* path : {"/content/../secret.txt", "/content/%2e%2e/secret.txt", "/content/..%2fsecret.txt",
                             "/content/groups/../../secret.txt", "/content//etc/passwd", "/content/%2Fetc%2Fpasswd",
                             "/content/link_out.txt", "/content/link_in.json", "/content/up/secret.txt",
                             "/content/.env", "/content/groups", "/content/groups/", "/content/missing.json",
                             "/content/catalogue.json%00.png", "/content/groups\\city1\\bundle.bin"}) {
        const auto reply = client.Get(path);
        ASSERT_TRUE(reply) << path;
        EXPECT_EQ(reply->status, 404) << path;
        // Several of these paths contain the word themselves, so a reply that echoes the path
        // fails here too.
        EXPECT_EQ(reply->body.find("secret"), std::string::npos) << path;
    }
}

TEST_F(ServerTest, ContentWithoutAFolderIsNotFound) {
    // The path that ContentRoute gets a 200 for; this test sets no contentFolder.
    EXPECT_EQ(Get("/content/catalogue.json").status, 404);
}

}  // namespace
}  // namespace vexor::server::testing
