/*
 * Writes a colour as hex text, turning each channel into a byte and then into two digits.
 */
#include "engine/ui/color.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::string Color::ToHex() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "#";
    auto put = [&](float channel) {
        if (std::isnan(channel)) channel = 0;
        // For example, 0.5 gives 127.5, which rounds to 128 and is written as "80".
        const int v = static_cast<int>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
        out.push_back(kDigits[v / 16]);
        out.push_back(kDigits[v % 16]);
    };
    put(r);
    put(g);
    put(b);
    // From 254.5 up, alpha would round to FF.
    if (!(a >= 254.5f / 255.0f)) put(a);  // NaN counts as not opaque
    return out;
}

}  // namespace engine
