#pragma once

#include <string>
#include <utility>

#include "engine/core/component.h"

namespace engine {

/// Marks the root of an instantiated template: the template that built it and the asset it was made from (empty
/// when code instantiated the template by name). The runtime adds it; nothing else needs to.
class TemplateInstance : public Component {
public:
    TemplateInstance(std::string templateName, std::string assetKey)
        : templateName_(std::move(templateName)), assetKey_(std::move(assetKey)) {}

    const std::string& templateName() const { return templateName_; }
    const std::string& assetKey() const { return assetKey_; }

private:
    friend class Runtime;
    std::string templateName_;
    std::string assetKey_;
};

}  // namespace engine
