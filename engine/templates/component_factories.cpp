/*
 * Keeps a map from component type name to factory, and turns a JSON entry into a component by
 * looking up its "type" and calling the factory found there. A type has to be registered before
 * the first entry that names it is made.
 */
#include "engine/templates/component_factories.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace engine {

void ComponentFactories::Register(std::string type, Factory factory) {
    factories_[std::move(type)] = std::move(factory);
}

bool ComponentFactories::Has(std::string_view type) const {
    return factories_.find(type) != factories_.end();
}

bool ComponentFactories::Make(GameObject& object, const nlohmann::json& entry, std::string& error) const {
    const auto type = entry.find("type");
    // On an entry that is not a JSON object find gives end(), so an array or a number is refused
    // here too.
    if (type == entry.end() || !type->is_string()) {
        error = "a component entry needs a \"type\" name";
        return false;
    }
    const auto it = factories_.find(type->get<std::string>());
    if (it == factories_.end()) {
        error = "unknown component type \"" + type->get<std::string>() + "\"";
        return false;
    }
    try {
        // An empty Factory throws std::bad_function_call, which the catch below reports like any
        // other malformed entry.
        return it->second(object, entry, error);
    } catch (const std::exception& e) {
        // A factory reading a member of the wrong JSON type throws; that is bad content, not a crash.
        error = "the \"" + it->first + "\" entry is malformed: " + e.what();
        return false;
    }
}

std::vector<std::string> ComponentFactories::Types() const {
    std::vector<std::string> out;
    for (const auto& [type, factory] : factories_)
        out.push_back(type);
    return out;
}

}  // namespace engine
