#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

/// Makes components from content: each engine module (and the game) registers a factory under a type name
/// ("Animator", "TimelinePlayer", ...), and data-driven templates hand it each component entry of that type.
///
/// A factory gets the object to add to and the entry (a JSON object with at least "type"); it answers false with
/// `error` set ("no controller \"X\" is loaded") when the entry cannot be made. Reached as a runtime service.
class ComponentFactories {
public:
    using Factory = std::function<bool(GameObject& object, const nlohmann::json& entry, std::string& error)>;

    /// Registers (or replaces) the factory of `type`.
    void Register(std::string type, Factory factory);
    bool Has(std::string_view type) const;
    /// Runs the factory of the entry's type; false with `error` when the type is unknown or the factory fails.
    bool Make(GameObject& object, const nlohmann::json& entry, std::string& error) const;
    /// The registered type names, sorted.
    std::vector<std::string> Types() const;

private:
    std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace engine
