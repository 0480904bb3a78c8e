#pragma once

#include "engine/ui/ui_event.h"
#include "engine/ui/ui_selectable.h"

namespace engine {

/// A slider between `minValue` and `maxValue` (0..1 by default).
///
/// The value is always inside the range (a range given upside down counts from its smaller end) and, with
/// `wholeNumbers`, rounded to the nearest integer (halves to the even one). `onValueChanged` runs, with the new
/// value, whenever a set or a range change really changes the value; `SetValueWithoutNotify` changes it quietly.
/// NaN is refused and leaves the value as it was.
class UISlider : public UISelectable {
public:
    UIEvent<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    /// The value as a fraction of the range, 0 when the range is empty.
    float normalizedValue() const;
    void SetNormalizedValue(float fraction);

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    /// Each re-applies the rules to the current value (notifying when it changes).
    void SetMinValue(float minValue);
    void SetMaxValue(float maxValue);
    void SetRange(float minValue, float maxValue);
    void SetWholeNumbers(bool wholeNumbers);

    /// A player's drag to `value`: applied (and notified) only when the slider takes user input.
    bool Drag(float value);

private:
    float Clamp(float value) const;
    void Set(float value, bool notify);

    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
};

}  // namespace engine
