#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "game/online/parse_result.h"

namespace engine {
class Runtime;
}

namespace vexor {

/// The sides on which a cable end looks for a neighbour.
struct CableSides {
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;
};

/// The chain-reaction gym's content: the board's nodes, the tray slots and the puzzle layouts
/// (content/data/chain_puzzles.json, written by tools/make_chain_puzzles.py). Positions are world units.
struct ChainPuzzleSet {
    struct Node {
        std::string id;
        engine::Vec2 position;
    };
    struct Piece {
        CableSides sides;
        std::string sprite;
        /// The node the piece belongs on in a solved layout; the game itself never reads it.
        std::string solution;
    };
    struct Fixed {
        engine::Vec2 position;
        CableSides sides;
    };
    struct Puzzle {
        std::string name;
        Fixed start;
        Fixed end;
        std::vector<Piece> pieces;
    };
    std::vector<Node> nodes;
    std::vector<engine::Vec2> tray;
    std::vector<Puzzle> puzzles;

    /// Refuses a set without nodes, tray slots or puzzles, duplicate node ids, a puzzle with more pieces than
    /// tray slots or a solution naming no node, unknown side names and numbers that are not finite.
    static ParseResult<ChainPuzzleSet> FromJson(std::string_view json);
    /// The set built into the game, the same as the content's; used when content brings none.
    static const ChainPuzzleSet& Builtin();
};

/// The set the loading scene brought ("ChainPuzzles" in the game master's registry), or the built-in one, with a
/// log line, when there is none or it is broken.
ChainPuzzleSet LoadedChainPuzzles(engine::Runtime& rt);

}  // namespace vexor
