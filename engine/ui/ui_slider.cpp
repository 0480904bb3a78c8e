/*
 * Keeps a slider's value within its rules and tells listeners about real changes. Code, drags and
 * range changes all end in Set, which clamps and rounds before it compares, stores and notifies.
 */
#include "engine/ui/ui_slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

float UISlider::Clamp(float value) const {
    // std::clamp needs its lower bound first, so a range of 10..0 is put in order here.
    const float lo = std::min(minValue_, maxValue_);
    const float hi = std::max(minValue_, maxValue_);
    value = std::clamp(value, lo, hi);
    if (wholeNumbers_) value = std::nearbyint(value);  // default rounding: halves to even
    return value;
}

void UISlider::Set(float value, bool notify) {
    // NaN is unequal to everything, so it would pass the comparison below and be stored.
    if (std::isnan(value)) return;
    const float clamped = Clamp(value);
    if (clamped == value_) return;
    value_ = clamped;
    if (notify) onValueChanged.Invoke(value_);
}

float UISlider::normalizedValue() const {
    if (minValue_ == maxValue_) return 0;
    // This also works for a range given upside down: 2.5 in 10..0 gives -7.5 / -10 = 0.75.
    return (value_ - minValue_) / (maxValue_ - minValue_);
}

void UISlider::SetNormalizedValue(float fraction) {
    if (std::isnan(fraction)) return;
    SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(fraction, 0.0f, 1.0f));
}

void UISlider::SetMinValue(float minValue) {
    SetRange(minValue, maxValue_);
}
void UISlider::SetMaxValue(float maxValue) {
    SetRange(minValue_, maxValue);
}

void UISlider::SetRange(float minValue, float maxValue) {
    if (std::isnan(minValue) || std::isnan(maxValue)) return;
    minValue_ = minValue;
    maxValue_ = maxValue;
    // Brings the old value under the new range: 8 becomes 5 when 0..10 shrinks to 0..5.
    Set(value_, true);
}

void UISlider::SetWholeNumbers(bool wholeNumbers) {
    wholeNumbers_ = wholeNumbers;
    Set(value_, true);
}

bool UISlider::Drag(float value) {
    if (!IsInteractable()) return false;
    SetValue(value);
    return true;
}

}  // namespace engine
