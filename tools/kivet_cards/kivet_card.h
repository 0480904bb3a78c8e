#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/ar/camera_source.h"

namespace vexor::cards {

/// A printed Kivet card's size in pixels; the poster is twice as wide.
inline constexpr int kCardWidth = 420;
inline constexpr int kCardHeight = 600;
inline constexpr const char* kPosterId = "SPC_POSTER";

/// The seed a card is printed from: the same id always prints the same card.
std::uint32_t CardSeed(const std::string& id);

/// The card of the character `id`: its pattern, its portrait, its name across the top and its id across the
/// bottom.
engine::ar::CameraFrame MakeKivetCard(const std::string& id, const std::string& name);
/// The promotion's poster.
engine::ar::CameraFrame MakePoster();

/// The characters to print, in the fixed order of `content/data/kivet_order.json`, with their names from
/// `content/data/game_data.json` (a scanned villain whose fights have their own records takes the name of its first
/// one, "<id>_A"). False with `error` set when a file is missing or malformed.
struct CardEntry {
    std::string id;
    std::string name;
};
bool ReadCardList(const std::string& contentFolder, std::vector<CardEntry>& cards, std::string& error);

/// Every printed picture in the order the Kivet target database holds them: the card of each of `cards`, then the
/// poster, each with its target name. Stops, answering false, as soon as `use` does.
bool PrintAll(const std::vector<CardEntry>& cards,
              const std::function<bool(const std::string& id, const engine::ar::CameraFrame& picture)>& use);

}  // namespace vexor::cards
