#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Answers input-axis queries by name ("Horizontal", "Vertical", ...).
class IAxisSource {
public:
    virtual ~IAxisSource() = default;
    virtual float GetAxis(std::string_view axisName) = 0;
};

/// The input axes that camera rigs and other readers query by name: a service with one replaceable source, the
/// way an on-screen swipe area takes over a camera's axes. Without a source every axis reads 0.
///
/// The source is not owned: it must be cleared (`ClearSource(itself)`) before it is destroyed.
class VirtualAxes {
public:
    float GetAxis(std::string_view axisName) const { return source_ ? source_->GetAxis(axisName) : 0.0f; }

    IAxisSource* source() const { return source_; }
    void SetSource(IAxisSource* source) { source_ = source; }
    /// Clears the source only when it is still `source`, so an older source cannot unhook a newer one.
    void ClearSource(const IAxisSource* source) {
        if (source_ == source) source_ = nullptr;
    }

private:
    IAxisSource* source_ = nullptr;
};

}  // namespace engine
