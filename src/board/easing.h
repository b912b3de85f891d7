/*
 * Defines easing curves as callable constants that map progress from 0 to 1 onto eased progress.
 */
#pragma once

namespace pelvaro {

// Cubic Bezier easing through (0,0), (x1,y1), (x2,y2), (1,1).
struct CubicEase {
    double x1, y1, x2, y2;
    double operator()(double t) const;
};

// With y2 above 1 the result overshoots 1 before settling, so callers must tolerate that.
inline constexpr CubicEase kEaseOutBack{0.175, 0.885, 0.32, 1.275};
inline constexpr CubicEase kEaseInOut{0.42, 0, 0.58, 1};
inline constexpr CubicEase kEaseOutCubic{0.215, 0.61, 0.355, 1};
inline constexpr CubicEase kEaseInOutCubic{0.645, 0.045, 0.355, 1};
inline constexpr CubicEase kEaseInQuad{0.55, 0.085, 0.68, 0.53};
inline constexpr CubicEase kEaseOutQuad{0.25, 0.46, 0.45, 0.94};

double clamp01(double v);

}  // namespace pelvaro
