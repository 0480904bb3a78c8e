#include <gtest/gtest.h>

#include <string>

#include "server/promoter_server.h"
#include "server/store_database.h"
#include "tests/server/server_test_support.h"

namespace vexor::server::testing {
namespace {

TEST(StoreLocation, UrlsAreToldFromFilesAndShownWithoutTheirPassword) {
    struct Case {
        const char* location;
        bool postgres;
        const char* shown;
    };
    const Case cases[] = {
        {"promoter.db", false, "promoter.db"},
        {"/var/lib/postgresql://odd/name.db", false, "/var/lib/postgresql://odd/name.db"},
        {"postgresql://vexor@db.example/records", true, "postgresql://vexor@db.example/records"},
        {"postgresql://vexor:s3cret@db.example:5432/records", true, "postgresql://vexor:***@db.example:5432/records"},
        {"postgres://vexor:s3cret@/records?host=/run/pg", true, "postgres://vexor:***@/records?host=/run/pg"},
        {"postgresql:///records?user=vexor&password=s3cret&sslmode=require", true,
         "postgresql:///records?user=vexor&password=***&sslmode=require"},
        {"postgresql:///records?password=s3cret", true, "postgresql:///records?password=***"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPostgresLocation(c.location), c.postgres) << c.location;
        EXPECT_EQ(DisplayedLocation(c.location), c.shown) << c.location;
    }
}

TEST(StoreLocation, AnUnreachableDatabaseRefusesTheServerWithoutShowingThePassword) {
    TempFolder folder;
    ServerOptions options;
    options.settings.idTokenSecret = kIdTokenSecret;
    // No server listens in an empty folder.
    options.databaseUrl = "postgresql://vexor:s3cret@/records?host=" + folder.Path().string() + "&port=5999";
    const SettableServerClock clock(engine::DateTime(2024, 10, 15, 12, 0), kUnixNoon);
    try {
        PromoterServer server(options, clock, nullptr);
        FAIL() << "the server started without its database";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("cannot connect to the database postgresql://vexor:***@/records"), std::string::npos)
            << what;
        EXPECT_EQ(what.find("s3cret"), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace vexor::server::testing
