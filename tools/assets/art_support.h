// Shared pieces of the artwork generators: value noise and colour mixing.
#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace art {

// Smooth value noise in [0, 1] on a periodic lattice.
struct Noise {
    explicit Noise(unsigned seed, int period = 256) : period(period), values(period * period) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(0, 1);
        for (double& v : values) v = u(rng);
    }
    double at(int x, int y) const {
        // The second modulo brings negative coordinates into range: with period 256, -1 stays -1,
        // then becomes 255. The period must be above zero.
        x = ((x % period) + period) % period;
        y = ((y % period) + period) % period;
        return values[y * period + x];
    }
    double smooth(double x, double y) const {
        // floor, unlike a plain cast, keeps the fraction in [0, 1) below zero: x = -0.25 gives
        // cell -1 and fraction 0.75.
        const int xi = int(std::floor(x)), yi = int(std::floor(y));
        const double fx = x - xi, fy = y - yi;
        // These weights have zero slope at both ends, so no crease shows where cells meet.
        const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        const double a = at(xi, yi), b = at(xi + 1, yi), c = at(xi, yi + 1), d = at(xi + 1, yi + 1);
        return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
    }
    double fbm(double x, double y, int octaves = 5) const {
        double sum = 0, amp = 0.5, norm = 0;
        for (int i = 0; i < octaves; ++i) {
            sum += amp * smooth(x, y);
            norm += amp;
            x *= 2.03;
            y *= 2.03;
            amp *= 0.5;
        }
        // Dividing by the summed amplitudes keeps the result in [0, 1]; four octaves sum to
        // 0.9375. At least one octave is needed, or this is 0 / 0.
        return sum / norm;
    }
    int period;
    std::vector<double> values;
};

QColor mix(const QColor& a, const QColor& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

}  // namespace art
