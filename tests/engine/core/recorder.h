/*
 * Lets tests check lifecycle order through components that write to a list owned by the test.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace engine::test {

/// Appends "<object>.<event>" to a shared journal at every lifecycle call.
class Recorder : public Component {
public:
    // Frame events are left out by default, so a test can step the runtime without Update entries
    // filling its journal.
    explicit Recorder(std::vector<std::string>& journal, bool frames = false) : journal_(journal), frames_(frames) {}

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        if (frames_) Note("Update");
    }
    void LateUpdate() override {
        if (frames_) Note("LateUpdate");
    }
    void FixedUpdate() override {
        if (frames_) Note("FixedUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    // The name is read at the time of the event, so renaming an object changes its later entries.
    void Note(const char* event) { journal_.push_back(gameObject().name() + "." + event); }
    // Must outlive the component, which still writes here when it is destroyed.
    std::vector<std::string>& journal_;
    bool frames_;
};

}  // namespace engine::test
