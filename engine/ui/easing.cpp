/*
 * Maps normalised time to progress, either by a fixed formula chosen by Ease or by straight lines
 * between the keys of an EaseCurve. The curve's constructor drops NaN keys and sorts the rest, and
 * the binary search in Evaluate depends on that order.
 */
#include "engine/ui/easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

const char* ToString(Ease ease) {
    switch (ease) {
        case Ease::Linear:
            return "Linear";
        case Ease::InSine:
            return "InSine";
        case Ease::OutSine:
            return "OutSine";
        case Ease::InOutSine:
            return "InOutSine";
        case Ease::InQuad:
            return "InQuad";
        case Ease::OutQuad:
            return "OutQuad";
        case Ease::InOutQuad:
            return "InOutQuad";
        case Ease::OutBack:
            return "OutBack";
    }
    return "unknown";
}

float ApplyEase(Ease ease, float t) {
    if (!(t > 0)) return 0;  // NaN too
    if (t >= 1) return 1;
    constexpr float kHalfPi = std::numbers::pi_v<float> / 2;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return -(std::cos(std::numbers::pi_v<float> * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            // Two parabolas that meet at 0.5: t = 0.25 gives 0.125, and t = 0.75 gives 1 - 0.5 *
            // 0.5 / 2 = 0.875.
            return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
        case Ease::OutBack: {
            constexpr float kOvershoot = 1.70158f;
            // u runs from -1 to 0. At -1 the sum is 1 - 2.70158 + 1.70158 = 0; close to 0 the
            // square outweighs the cube and lifts the result above 1.
            const float u = t - 1;
            return 1 + (kOvershoot + 1) * u * u * u + kOvershoot * u * u;
        }
    }
    return t;
}

EaseCurve::EaseCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
    // Has to come before the sort, since NaN times break the ordering that std::stable_sort
    // requires.
    std::erase_if(keys_, [](const CurveKey& k) { return std::isnan(k.time) || std::isnan(k.value); });
    // Keys with equal times keep their given order, so (0.5, 0) followed by (0.5, 1) makes a step
    // up at 0.5.
    std::stable_sort(keys_.begin(), keys_.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

float EaseCurve::Evaluate(float t) const {
    if (keys_.empty()) return t;
    if (std::isnan(t) || t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // The checks above leave t strictly between the first and last key times, so next is neither
    // begin() nor end() and both neighbours exist.
    const auto next =
        std::upper_bound(keys_.begin(), keys_.end(), t, [](float time, const CurveKey& k) { return time < k.time; });
    const CurveKey& b = *next;
    const CurveKey& a = *(next - 1);
    if (b.time == a.time) return b.value;
    return a.value + (b.value - a.value) * ((t - a.time) / (b.time - a.time));
}

}  // namespace engine
