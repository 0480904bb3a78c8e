/*
 * Parses the character order and keeps it as one id list with counts. FromJson appends robots,
 * bosses and humans in turn, so each group is a contiguous range: bosses begin at index robots_,
 * humans at robots_ + bosses_. Starters are merely a count over the front of the list, which
 * IsStarter scans.
 */
#include "game/progress/character_list.h"

#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

namespace vexor {

namespace embedded {
extern const char* const kivet_order_json;
}

namespace {
// The constant false lets a failed check report and return in one statement; a null `error` drops
// the text.
bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}
}  // namespace

std::optional<CharacterList> CharacterList::FromJson(std::string_view json, std::string* error) {
    // The false turns exceptions off, so a syntax error gives a discarded value, tested next.
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Fail(error, "character order: not a JSON object");
        return std::nullopt;
    }
    CharacterList list;
    std::set<std::string, std::less<>> seen;
    // Appends one group to ids_ and sets its count once all its ids have passed. An id needs text
    // after its prefix: "VXR_" is refused, "VXR_A" passes.
    auto group = [&](const char* key, std::string_view prefix, std::size_t& count) {
        const auto it = doc.find(key);
        if (it == doc.end() || !it->is_array() || it->empty())
            return Fail(error, std::string("character order: \"") + key + "\" must be a non-empty list");
        for (const auto& item : *it) {
            if (!item.is_string())
                return Fail(error, std::string("character order: \"") + key + "\" holds a non-text id");
            const std::string id = item.get<std::string>();
            if (id.size() <= prefix.size() || id.compare(0, prefix.size(), prefix) != 0)
                return Fail(error,
                            "character order: " + id + " in \"" + key + "\" must start with " + std::string(prefix));
            if (!seen.insert(id).second) return Fail(error, "character order: " + id + " appears twice");
            list.ids_.push_back(id);
        }
        count = it->size();
        return true;
    };
    std::size_t humans = 0;
    // The call order fixes the order of ids_, and || stops at the first failure, so its error text
    // is kept. The human count is dropped because humanCount derives it.
    if (!group("robots", "VXR_", list.robots_) || !group("bosses", "BOS_", list.bosses_) ||
        !group("humans", "CHR_", humans))
        return std::nullopt;
    const auto starters = doc.find("starters");
    // With 5 robots, 0 to 5 pass while -1 and 6 are refused. This bound keeps IsStarter's index
    // inside ids_.
    if (starters == doc.end() || !starters->is_number_integer() || starters->get<long long>() < 0 ||
        static_cast<std::size_t>(starters->get<long long>()) > list.robots_) {
        Fail(error, "character order: \"starters\" must be a count no larger than the robots");
        return std::nullopt;
    }
    list.starters_ = starters->get<std::size_t>();
    return list;
}

const CharacterList& CharacterList::Builtin() {
    static const CharacterList list = [] {
        std::string error;
        auto parsed = FromJson(embedded::kivet_order_json, &error);
        if (!parsed) throw std::logic_error("the built-in character order is invalid: " + error);
        return *parsed;
    }();
    return list;
}

bool CharacterList::IsStarter(std::string_view cid) const {
    for (std::size_t i = 0; i < starters_; ++i)
        if (ids_[i] == cid) return true;
    return false;
}

}  // namespace vexor
