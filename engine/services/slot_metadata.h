#pragma once

#include <cstdint>
#include <string>

namespace engine {

/// How a saved-game operation ended. Only `Success` means the slot was opened, read or written.
enum class SavedGameStatus {
    Success,
    NotActivated,    ///< The services were not configured and activated yet.
    SavedGamesOff,   ///< Activated without saved games.
    NotSignedIn,     ///< No account signed in when the call was made, or the account changed before it ran.
    InvalidName,     ///< The slot name is not 1 to 100 letters, digits, '_' or '-'.
    InvalidRequest,  ///< Metadata of another account or slot, a negative played time, or too much data.
    StorageError,    ///< The slot's files could not be read or written; nothing stored was changed.
    Cancelled,       ///< The services went away before the operation ran (operation objects only).
};

const char* ToString(SavedGameStatus status);

/// A saved-game slot as last committed.
struct SlotMetadata {
    std::string name;
    double playedTime = 0;  ///< Seconds, as given with the last commit; 0 for a slot never written.
    std::string description;
    std::int64_t lastModified = 0;  ///< Unix seconds of the last commit; 0 for a slot never written.
    /// The account the slot belongs to, set when the slot is opened: read and commit refuse metadata of another
    /// account, so a save opened for one player can never land in another player's slot.
    std::string accountId;

    bool operator==(const SlotMetadata&) const = default;
};

}  // namespace engine
