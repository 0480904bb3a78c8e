#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/asset_catalogue.h"
#include "engine/core/runtime.h"
#include "engine/platform/data_folders.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/support/step_until.h"

namespace engine::testing {

/// A fresh runtime with a private data folder, an asset catalogue and a built content folder to read.
struct CatalogueFixture : ::testing::Test {
    explicit CatalogueFixture(std::size_t soundBytes = 64, AssetCatalogueSettings settings = {})
        : content(soundBytes) {
        report = content.Build();
        EXPECT_TRUE(report.ok) << (report.errors.empty() ? "" : report.errors.front());
        folders = &rt.AddService<DataFolders>("vexor-assets-test", content.temp / "packaged");
        folders->SetPrivateFolder(content.temp / "private");
        catalogue = &rt.AddService<AssetCatalogue>(rt, settings);
    }

    /// Steps frames until the operation is done; false when it is still pending after the tests' patience (wall
    /// time: loopback transfers move at the machine's pace). Between frames it waits for network news.
    template <class Op>
    bool Run(const std::shared_ptr<Op>& op) {
        return vexor::test::StepUntil([&] { return op->IsDone(); }, [&] {
            rt.Step(1.0 / 60);
            if (!op->IsDone()) catalogue->WaitForActivity(std::chrono::milliseconds(20));
        });
    }

    /// Initialises the catalogue from `location` (the built folder when empty) and expects it to succeed.
    void Open(std::string location = {}) {
        auto op = catalogue->Initialize(location.empty() ? content.built.string() : location);
        ASSERT_TRUE(Run(op));
        ASSERT_TRUE(op->Succeeded()) << op->error();
    }

    std::filesystem::path CacheFile(const std::string& label, const std::string& name) const {
        return catalogue->cacheFolder() / content.BuiltFile(report, label, name).filename();
    }

    ContentFixture content;
    ContentBuildReport report;
    Runtime rt;
    DataFolders* folders = nullptr;
    AssetCatalogue* catalogue = nullptr;
};

}  // namespace engine::testing
