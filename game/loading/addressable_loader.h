#pragma once

#include <string>

#include "engine/core/component.h"

namespace vexor {

/// Bootstraps the content catalogue when its scene starts: initialises the runtime's `AssetCatalogue`, then loads
/// the additional catalogue at `catalogPath` (a folder, a "file://" address or an HTTP(S) base address).
class AddressableLoader : public engine::Component {
public:
    std::string catalogPath;

protected:
    void Start() override;

private:
    engine::Routine Bootstrap();
};

}  // namespace vexor
