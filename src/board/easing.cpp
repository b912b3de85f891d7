/*
 * Evaluates cubic Bezier easing curves by solving x(s) = t for the curve parameter and returning
 * y(s).
 */
#include "board/easing.h"

#include <algorithm>
#include <cmath>

namespace pelvaro {

double clamp01(double v) {
    // Written as a negated test so that NaN also gives 0.
    if (!(v > 0)) return 0;
    return v > 1 ? 1 : v;
}

double CubicEase::operator()(double t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    auto bez = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    auto dbez = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * a + 6 * u * s * (b - a) + 3 * s * s * (1 - b);
    };
    // Newton first, bisection when the slope is too flat.
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double err = bez(x1, x2, s) - t;
        if (std::abs(err) < 1e-7) return bez(y1, y2, s);
        const double d = dbez(x1, x2, s);
        if (std::abs(d) < 1e-6) break;
        s = std::clamp(s - err / d, 0.0, 1.0);
    }
    // Also reached when eight Newton steps do not converge. Halving needs x to rise with s, which
    // holds while x1 and x2 lie within 0 to 1.
    double lo = 0, hi = 1;
    s = t;
    for (int i = 0; i < 40; ++i) {
        const double x = bez(x1, x2, s);
        if (std::abs(x - t) < 1e-7) break;
        (x < t ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return bez(y1, y2, s);
}

}  // namespace pelvaro
