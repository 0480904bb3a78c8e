#pragma once

#include <initializer_list>
#include <vector>

namespace engine {

/// The shape of a tween's progress over its normalised time.
enum class Ease { Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, OutBack };

const char* ToString(Ease ease);

/// The eased progress at normalised time `t`: exactly 0 at t <= 0 and exactly 1 at t >= 1. `OutBack` overshoots
/// (to about 1.1) before it settles.
float ApplyEase(Ease ease, float t);

/// One point of an `EaseCurve`.
struct CurveKey {
    float time = 0;
    float value = 0;
};

/// A hand-made progress curve: keys at normalised times, joined by straight lines. Before the first key the curve
/// holds the first value, after the last key the last value; without keys it is the identity. Keys are kept in
/// time order whatever order they are given in; keys with a NaN time or value are dropped.
class EaseCurve {
public:
    EaseCurve() = default;
    EaseCurve(std::initializer_list<CurveKey> keys) : EaseCurve(std::vector<CurveKey>(keys)) {}
    explicit EaseCurve(std::vector<CurveKey> keys);

    bool empty() const { return keys_.empty(); }
    const std::vector<CurveKey>& keys() const { return keys_; }
    float Evaluate(float t) const;

private:
    std::vector<CurveKey> keys_;
};

}  // namespace engine
