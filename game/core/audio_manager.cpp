#include "game/core/audio_manager.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace vexor {

void AudioManager::EnsureSFXDestruction(engine::AudioSource* source) {
    if (!source) return;
    watched_.push_back({source->gameObject().Ref(), source});
}

void AudioManager::Update() {
    std::erase_if(watched_, [this](const Watched& w) {
        const auto object = w.object.lock();
        if (!object || object->IsDestroyed()) return true;
        // A source removed from its object, or one that has stopped: the effect is over.
        const auto sources = object->GetComponents<engine::AudioSource>();
        const bool present = std::find(sources.begin(), sources.end(), w.source) != sources.end();
        if (present && w.source->isPlaying()) return false;
        runtime().Destroy(object.get());
        return true;
    });
}

}  // namespace vexor
