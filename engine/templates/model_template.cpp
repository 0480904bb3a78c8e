/*
 * Turns a JSON description into a tree of game objects in two passes. ReadNode walks the whole
 * JSON first and copies it into checked Node values, throwing BadModel at the first fault; Make
 * then walks those nodes and creates the objects, parents before children. BuildModel runs both,
 * logs what they throw and removes a partly made tree. The nodes point into the parsed JSON, so
 * that document has to outlive them.
 */
#include "engine/templates/model_template.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/templates/component_factories.h"

namespace engine {

namespace {

using Json = nlohmann::json;

struct BadModel : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// One node of the description, checked.
struct Node {
    std::string path;  ///< For messages: "Robot/Body/Arm".
    std::string name;
    // Left empty when the JSON has no such member, so Make keeps the tag a new object starts with;
    // layer works the same way.
    std::optional<std::string> tag;
    std::optional<int> layer;
    bool active = true;
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::One();
    // Borrowed from the Json value in BuildModel; they dangle once it is changed or destroyed.
    std::vector<const Json*> components;
    std::vector<Node> children;
};

Vec3 ReadVec3(const Json& node, const char* key, Vec3 fallback, const std::string& path) {
    const auto it = node.find(key);
    if (it == node.end()) return fallback;
    if (!it->is_array() || it->size() != 3) throw BadModel(path + ": \"" + key + "\" is not an array of 3 numbers");
    float v[3];
    for (int i = 0; i < 3; ++i) {
        const Json& n = (*it)[i];
        if (!n.is_number()) throw BadModel(path + ": \"" + key + "\" is not an array of 3 numbers");
        const double d = n.get<double>();
        // Checked as a double, before narrowing: 1e39 is finite here but lies beyond the largest
        // float, about 3.4e38.
        if (!std::isfinite(d) || std::fabs(d) > 3.0e38)
            throw BadModel(path + ": \"" + key + "\" holds a non-finite number");
        v[i] = static_cast<float>(d);
    }
    return {v[0], v[1], v[2]};
}

// Reads one node and, by recursion, its subtree. An empty parentPath marks the root, whose path is
// then just its name; a child "Arm" under "Robot/Body" gets "Robot/Body/Arm". No object is created
// here, so a throw leaves nothing to undo.
Node ReadNode(const Json& json, const std::string& parentPath, const std::string& fallbackName,
              const ComponentFactories* factories) {
    if (!json.is_object())
        throw BadModel((parentPath.empty() ? "the model" : parentPath) + ": a node is not an object");
    Node node;
    node.name = fallbackName;
    if (const auto it = json.find("name"); it != json.end()) {
        if (!it->is_string() || it->get<std::string>().empty())
            throw BadModel((parentPath.empty() ? "the root" : parentPath) +
                           ": a node's \"name\" is not a non-empty string");
        node.name = it->get<std::string>();
    }
    node.path = parentPath.empty() ? node.name : parentPath + "/" + node.name;
    // Runs after the name is read, so that the message can give the node's full path.
    for (const auto& [key, value] : json.items()) {
        static const char* kMembers[] = {"name",     "tag",   "layer",      "active",  "position",
                                         "rotation", "scale", "components", "children"};
        bool known = false;
        for (const char* k : kMembers)
            known = known || key == k;
        if (!known) throw BadModel(node.path + ": unknown member \"" + key + "\"");
    }
    if (const auto it = json.find("tag"); it != json.end()) {
        if (!it->is_string()) throw BadModel(node.path + ": \"tag\" is not a string");
        node.tag = it->get<std::string>();
    }
    if (const auto it = json.find("layer"); it != json.end()) {
        // Compared as 64 bits, so 4294967296 is refused instead of being cut down to layer 0. A
        // number written as 8.0 is a float to the parser and is refused as well.
        if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > 31)
            throw BadModel(node.path + ": \"layer\" is not a layer number from 0 to 31");
        node.layer = it->get<int>();
    }
    if (const auto it = json.find("active"); it != json.end()) {
        if (!it->is_boolean()) throw BadModel(node.path + ": \"active\" is not true or false");
        node.active = it->get<bool>();
    }
    node.position = ReadVec3(json, "position", {}, node.path);
    const Vec3 euler = ReadVec3(json, "rotation", {}, node.path);
    node.rotation = Quat::Euler(euler);
    node.scale = ReadVec3(json, "scale", Vec3::One(), node.path);
    if (const auto it = json.find("components"); it != json.end()) {
        if (!it->is_array()) throw BadModel(node.path + ": \"components\" is not an array");
        for (std::size_t i = 0; i < it->size(); ++i) {
            const Json& entry = (*it)[i];
            // Messages count from 1: the entry at index 0 is reported as component 1.
            const std::string at = node.path + ", component " + std::to_string(i + 1);
            if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
                throw BadModel(at + ": needs a \"type\" name");
            const std::string type = entry["type"].get<std::string>();
            // Without the service no type is known, so a model with components is refused while
            // one without them still builds. Make relies on this check when it uses factories
            // without testing it for null.
            if (!factories || !factories->Has(type)) throw BadModel(at + ": unknown component type \"" + type + "\"");
            node.components.push_back(&entry);
        }
    }
    if (const auto it = json.find("children"); it != json.end()) {
        if (!it->is_array()) throw BadModel(node.path + ": \"children\" is not an array");
        // The fallback name counts named siblings too: an unnamed second child is "Node2" even
        // when the first is called "Body".
        for (std::size_t i = 0; i < it->size(); ++i)
            node.children.push_back(ReadNode((*it)[i], node.path, "Node" + std::to_string(i + 1), factories));
    }
    return node;
}

/// Makes the node's object and its subtree; `made` is set to the object as soon as it exists, so a failure
/// further down can take the partial tree away.
GameObject* Make(Runtime& runtime, const Node& node, GameObject* parent, const ComponentFactories* factories,
                 GameObject*& made) {
    GameObject* object = runtime.CreateGameObject(node.name, parent);
    made = object;
    if (node.tag) object->SetTag(*node.tag);
    if (node.layer) object->SetLayer(*node.layer);
    object->transform().SetLocalPosition(node.position);
    object->transform().SetLocalRotation(node.rotation);
    object->transform().SetLocalScale(node.scale);
    // Tag, layer and pose are already set when a factory runs, but the node's children do not
    // exist yet, so a factory cannot look them up.
    for (std::size_t i = 0; i < node.components.size(); ++i) {
        std::string error;
        if (!factories->Make(*object, *node.components[i], error))
            throw BadModel(node.path + ", component " + std::to_string(i + 1) + ": " + error);
    }
    for (const Node& child : node.children) {
        // A child's pointer is not passed on, because BuildModel cleans up through the root alone.
        GameObject* ignored = nullptr;
        Make(runtime, child, object, factories, ignored);
    }
    // Comes last, so components and children are added before the node's own flag switches the
    // object off.
    if (!node.active) object->SetActive(false);
    return object;
}

}  // namespace

GameObject* BuildModel(Runtime& runtime, const TemplateData& data) {
    const std::string what =
        "template \"" + std::string(data.templateName) + "\"" +
        (data.assetKey.empty() ? std::string() : " of asset \"" + std::string(data.assetKey) + "\"");
    // Empty data counts as an empty object and gives one plain object with the fallback name. The
    // false argument makes a syntax error come back as a discarded value instead of an exception.
    const Json json = data.data.empty() ? Json::object() : Json::parse(data.data, nullptr, false);
    if (json.is_discarded()) {
        runtime.log().Error("cannot build the " + what + ": its data is not JSON");
        return nullptr;
    }
    const ComponentFactories* factories = runtime.FindService<ComponentFactories>();
    const std::string rootName = data.assetKey.empty() ? std::string(data.templateName) : std::string(data.assetKey);
    GameObject* root = nullptr;
    try {
        // The description is complete before Make starts, so a fault found while reading leaves
        // root null.
        const Node description = ReadNode(json, {}, rootName, factories);
        return Make(runtime, description, nullptr, factories, root);
    } catch (const std::exception& fault) {
        runtime.log().Error("cannot build the " + what + ": " + fault.what());
    }
    // Reached only after a throw; root is set if Make got as far as creating the first object.
    if (root) runtime.DestroyImmediate(root);
    return nullptr;
}

void RegisterModelTemplate(Runtime& runtime, std::string name) {
    runtime.RegisterTemplate(std::move(name), DataTemplateBuilder(&BuildModel));
}

}  // namespace engine
