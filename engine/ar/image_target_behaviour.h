#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/mat4.h"

namespace engine::ar {

/// Where a target's database file is: inside the packaged data folder, at a full path, or a loaded content asset of
/// that name (a binary asset of type `kTargetDatabaseType`, downloaded and checked with the scene's asset groups).
enum class TargetStorage : int { Packaged = 0, FullPath = 1, Content = 2 };

/// One printed picture in a scan scene. Told that it is tracked, it places its object at the target's pose in the
/// AR camera's space and shows its children (the content on the card); told that it is not, it hides them. The
/// children's visibility settles after the frame's updates, so "not tracked, then tracked again" within one frame
/// leaves the content as it was.
class ImageTargetBehaviour : public Component {
public:
    /// The target's name in its database (the marker name the scan controllers know).
    std::string targetName;
    /// The database file it belongs to; empty when it needs none.
    std::string databaseFile;
    TargetStorage storage = TargetStorage::Packaged;

    void OnTrackSuccess(int id, const std::string& name, const Mat4& pose);
    void OnTrackFail();

protected:
    void LateUpdate() override;

    bool IsTracked() const { return tracked_; }
    int TrackedId() const { return id_; }

private:
    bool tracked_ = false;
    bool shown_ = true;  // so the first frame hides content the scene left visible
    int id_ = -1;
};

}  // namespace engine::ar
