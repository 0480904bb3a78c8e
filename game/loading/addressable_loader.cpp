/*
 * Runs a routine at scene start that initialises the runtime's asset catalogue and then loads a
 * further catalogue from catalogPath. The second step runs only when the first has succeeded.
 * Outcomes go to the log alone, so no other component is told of a failure here.
 */
#include "game/loading/addressable_loader.h"

#include "engine/assets/asset_catalogue.h"
#include "engine/core/runtime.h"

namespace vexor {

void AddressableLoader::Start() {
    StartRoutine(Bootstrap(), "AddressableLoader");
}

engine::Routine AddressableLoader::Bootstrap() {
    auto* catalogue = runtime().FindService<engine::AssetCatalogue>();
    runtime().log().Info("initAddressables");
    if (!catalogue) {
        runtime().log().Error("content error: the runtime has no asset catalogue to initialise");
        co_return;
    }
    auto init = catalogue->Initialize();
    // Suspends the routine until the operation ends, so the status and error read below belong to
    // a finished operation; LoadCatalogue must not start before then.
    co_await engine::WaitForOperation(init);
    runtime().log().Info(std::string("Initialization Complete ==> ") + engine::ToString(init->status()));
    if (!init->Succeeded()) {
        runtime().log().Error("content error: " + init->error());
        co_return;
    }
    runtime().log().Info("loadCatalog");
    auto load = catalogue->LoadCatalogue(catalogPath);
    co_await engine::WaitForOperation(load);
    runtime().log().Info(std::string("loadCatalogsCompleted ==> ") + engine::ToString(load->status()));
    if (load->Succeeded())
        runtime().log().Info("loadResourceLocation");
    else {
        runtime().log().Error("LoadCatalogsCompleted is failed");
        runtime().log().Error("content error: " + load->error());
    }
}

}  // namespace vexor
