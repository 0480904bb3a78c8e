/*
 * Reads chain puzzles from JSON and falls back on a built-in set when the loaded content is absent
 * or refused. FromJson takes nodes and tray first, then puzzles, since a piece's solution is
 * checked against the node ids and the number of pieces against the tray. The small readers above
 * it throw Refused at the first broken rule, and FromJson turns that into a failed ParseResult
 * with the message. LoadedChainPuzzles and Builtin both go through FromJson, so the same rules
 * hold for both sources.
 */
#include "game/gym/chain_puzzle_set.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <set>
#include <stdexcept>

#include "engine/assets/asset.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game/core/game_master.h"

namespace vexor::embedded {
extern const char* const chain_puzzles_json;
}

namespace vexor {

namespace {
using Json = nlohmann::json;

// Carries the message from a reader, however deep, straight to the catch in FromJson.
struct Refused {
    std::string why;
};

// Returns a reference into `object`, so the parsed document has to outlive it. `where` opens the
// message and names the place, as in "chain puzzles: tray slot: x is missing".
const Json& Member(const Json& object, const char* key, const std::string& where) {
    if (!object.is_object() || !object.contains(key)) throw Refused{where + ": " + key + " is missing"};
    return object.at(key);
}

float Number(const Json& object, const char* key, const std::string& where) {
    const Json& value = Member(object, key, where);
    if (!value.is_number() || !std::isfinite(value.get<double>()))
        throw Refused{where + ": " + key + " must be a finite number"};
    return value.get<float>();
}

std::string Text(const Json& object, const char* key, const std::string& where) {
    const Json& value = Member(object, key, where);
    if (!value.is_string() || value.get<std::string>().empty()) throw Refused{where + ": " + key + " must be a text"};
    return value.get<std::string>();
}

engine::Vec2 Position(const Json& object, const std::string& where) {
    return {Number(object, "x", where), Number(object, "y", where)};
}

CableSides Sides(const Json& object, const std::string& where) {
    const Json& list = Member(object, "sides", where);
    if (!list.is_array()) throw Refused{where + ": sides must be a list"};
    CableSides sides;
    for (const Json& side : list) {
        // An entry that is not a string becomes empty text, matches no name and is refused below
        // with its JSON shown. A repeated side changes nothing.
        const std::string name = side.is_string() ? side.get<std::string>() : std::string();
        if (name == "left")
            sides.left = true;
        else if (name == "right")
            sides.right = true;
        else if (name == "up")
            sides.up = true;
        else if (name == "down")
            sides.down = true;
        else
            throw Refused{where + ": unknown side " + side.dump()};
    }
    return sides;
}

const Json& List(const Json& object, const char* key) {
    const Json& list = Member(object, key, "chain puzzles");
    // An empty list is refused as well, so a set that parses has at least one node, tray slot and
    // puzzle.
    if (!list.is_array() || list.empty()) throw Refused{std::string("chain puzzles: ") + key + " must be a list"};
    return list;
}
}  // namespace

ParseResult<ChainPuzzleSet> ChainPuzzleSet::FromJson(std::string_view json) {
    // The `false` turns off parse exceptions; broken text gives a discarded value, tested next.
    const Json doc = Json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return ParseResult<ChainPuzzleSet>::Fail("chain puzzles: not JSON");
    try {
        ChainPuzzleSet set;
        std::set<std::string> ids;
        for (const Json& node : List(doc, "nodes")) {
            Node n{Text(node, "id", "chain puzzles: node"), Position(node, "chain puzzles: node")};
            // `insert` gives false in `second` when the id is already there.
            if (!ids.insert(n.id).second) throw Refused{"chain puzzles: node " + n.id + " is listed twice"};
            set.nodes.push_back(std::move(n));
        }
        for (const Json& slot : List(doc, "tray"))
            set.tray.push_back(Position(slot, "chain puzzles: tray slot"));
        for (const Json& puzzle : List(doc, "puzzles")) {
            Puzzle p;
            p.name = Text(puzzle, "name", "chain puzzles: puzzle");
            const std::string where = "chain puzzles: " + p.name;
            // The pairs hold pointers, so writing through `fixed` fills p.start and p.end
            // themselves.
            for (auto [key, fixed] : {std::pair{"start", &p.start}, std::pair{"end", &p.end}}) {
                const Json& object = Member(puzzle, key, where);
                *fixed = Fixed{Position(object, where + " " + key), Sides(object, where + " " + key)};
            }
            const Json& pieces = Member(puzzle, "pieces", where);
            if (!pieces.is_array() || pieces.empty()) throw Refused{where + ": pieces must be a list"};
            for (const Json& piece : pieces) {
                Piece q{Sides(piece, where + " piece"), Text(piece, "sprite", where + " piece"),
                        Text(piece, "solution", where + " piece")};
                // `ids` is complete by now, so the order of the keys in the document does not
                // matter.
                if (!ids.contains(q.solution)) throw Refused{where + ": no node " + q.solution};
                p.pieces.push_back(std::move(q));
            }
            // Equal numbers pass: with 6 slots, 6 pieces are accepted and 7 refused.
            if (p.pieces.size() > set.tray.size())
                throw Refused{where + ": more pieces than tray slots (" + std::to_string(set.tray.size()) + ")"};
            set.puzzles.push_back(std::move(p));
        }
        return ParseResult<ChainPuzzleSet>::Ok(std::move(set));
    } catch (const Refused& refused) {
        return ParseResult<ChainPuzzleSet>::Fail(refused.why);
    } catch (const Json::exception& e) {
        // Errors thrown by the JSON library itself become a failed result too.
        return ParseResult<ChainPuzzleSet>::Fail(std::string("chain puzzles: ") + e.what());
    }
}

const ChainPuzzleSet& ChainPuzzleSet::Builtin() {
    // Parsed once, at the first call. If that throws, the static stays unset and the next call
    // tries again.
    static const ChainPuzzleSet set = [] {
        auto parsed = FromJson(embedded::chain_puzzles_json);
        if (!parsed) throw std::logic_error("the built-in chain puzzles are invalid: " + parsed.error());
        return parsed.value();
    }();
    return set;
}

ChainPuzzleSet LoadedChainPuzzles(engine::Runtime& rt) {
    // Without a GameMaster or a loaded object `data` is null, which leads to the warning; content
    // that is there but fails to parse is logged as an error instead.
    const engine::Asset* asset = GameMaster::instance ? GameMaster::instance->GetLoadedObject("ChainPuzzles") : nullptr;
    if (const auto* data = asset ? asset->As<engine::DataAsset>() : nullptr) {
        auto parsed = ChainPuzzleSet::FromJson(data->json);
        if (parsed) return parsed.value();
        rt.log().Error("content error: " + parsed.error() + "; the built-in puzzles are played");
    } else {
        rt.log().Warning("chain reaction: no puzzle content loaded; the built-in puzzles are played");
    }
    return ChainPuzzleSet::Builtin();
}

}  // namespace vexor
