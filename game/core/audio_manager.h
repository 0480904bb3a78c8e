#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"

namespace engine {
class AudioMixer;
class AudioSource;
class GameObject;
}  // namespace engine

namespace vexor {

/// One per race scene: holds the mixer the one-shot effects go through and removes each effect's object once its
/// source has stopped playing (checked every frame, in `Update`).
class AudioManager : public engine::Component {
public:
    engine::AudioMixer* audioMixer = nullptr;

    /// Watches `source`: its object is destroyed in the first `Update` that finds it no longer playing.
    void EnsureSFXDestruction(engine::AudioSource* source);
    std::size_t WatchedCount() const { return watched_.size(); }

protected:
    void Update() override;

private:
    struct Watched {
        std::weak_ptr<engine::GameObject> object;
        engine::AudioSource* source;
    };
    std::vector<Watched> watched_;
};

}  // namespace vexor
