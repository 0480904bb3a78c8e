#include "game/core/dv_name.h"

#include <deque>
#include <ostream>
#include <unordered_map>

namespace vexor {

namespace {

/// Texts by id; the deque never moves its elements, so the views used as keys stay valid.
struct InternTable {
    std::deque<std::string> texts{std::string()};
    std::unordered_map<std::string_view, std::uint32_t> ids;
};

/// Created on first use (static constants of other files intern during start-up) and never destroyed, so names
/// stay readable while other statics are torn down.
InternTable& Table() {
    static InternTable* table = new InternTable();
    return *table;
}

}  // namespace

DvName::DvName(std::string_view text) {
    if (text.empty()) return;
    InternTable& table = Table();
    if (auto it = table.ids.find(text); it != table.ids.end()) {
        id_ = it->second;
        return;
    }
    // Keyed on the stored copy: the caller's text may not outlive this call.
    const std::string& stored = table.texts.emplace_back(text);
    id_ = static_cast<std::uint32_t>(table.texts.size() - 1);
    table.ids.emplace(std::string_view(stored), id_);
}

DvName DvName::Find(std::string_view text) noexcept {
    DvName name;
    if (text.empty()) return name;
    const InternTable& table = Table();
    if (auto it = table.ids.find(text); it != table.ids.end()) name.id_ = it->second;
    return name;
}

const std::string& DvName::Text() const noexcept {
    return Table().texts[id_];
}

std::ostream& operator<<(std::ostream& out, DvName name) {
    return out << '"' << name.Text() << '"';
}

}  // namespace vexor
