// Outlines of the visible part of image frames: the convex hull of the visible texels' footprints,
// cut down to four corners by letting the cheapest edges go (each edge removed extends its two
// neighbours to where they meet, which only ever adds area, so the outline still holds every
// visible texel).
#include "platform/outline.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::detail {
namespace {

struct Point {
    double x, y;
};

// A margin around every footprint, far below a pixel at any drawing scale but above the rounding
// of positions and texture coordinates, so a pixel that samples a visible texel is never left out.
constexpr double kMargin = 1.0 / 32;
// A removal that adds less than this share of the frame is always worth one corner less.
constexpr double kNegligibleShare = 0.005;
// The outline is used only when it leaves out at least this share of the frame.
constexpr double kWorthwhileShare = 0.08;

double Cross(const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double Area(const std::vector<Point>& polygon) {
    double twice = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

// Andrew's monotone chain: the hull with every turn the same way, collinear points dropped.
std::vector<Point> ConvexHull(std::vector<Point> points) {
    std::sort(points.begin(), points.end(),
              [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (points.size() < 3) return points;
    std::vector<Point> hull(points.size() * 2);
    std::size_t k = 0;
    for (const Point& p : points) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        const Point& p = points[i];
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    hull.resize(k - 1);
    return hull;
}

// The footprints of the visible texels of each row's ends: every visible texel lies between them.
std::vector<Point> VisibleFootprints(const std::uint8_t* rgba, int width, int height, int row_pixels,
                                     bool filtered) {
    const double reach = (filtered ? 0.5 : 0.0) + kMargin;
    const auto clamp_x = [width](double x) { return std::clamp(x, 0.0, static_cast<double>(width)); };
    const auto clamp_y = [height](double y) { return std::clamp(y, 0.0, static_cast<double>(height)); };
    std::vector<Point> points;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * row_pixels * 4;
        int left = -1, right = -1;
        for (int x = 0; x < width; ++x) {
            if (row[x * 4 + 3] == 0) continue;
            if (left < 0) left = x;
            right = x;
        }
        if (left < 0) continue;
        const double x0 = clamp_x(left - reach), x1 = clamp_x(right + 1 + reach);
        const double y0 = clamp_y(y - reach), y1 = clamp_y(y + 1 + reach);
        points.insert(points.end(), {{x0, y0}, {x0, y1}, {x1, y0}, {x1, y1}});
    }
    return points;
}

// Removing the edge from corner i to the next one: its neighbouring edges are extended to meet
// at `corner`, which adds `added` area. False when they do not meet beyond the edge, or meet
// outside the frame.
bool EdgeRemoval(const std::vector<Point>& p, std::size_t i, double width, double height, Point& corner,
                 double& added) {
    const std::size_t n = p.size();
    const Point& before = p[(i + n - 1) % n];
    const Point& a = p[i];
    const Point& b = p[(i + 1) % n];
    const Point& after = p[(i + 2) % n];
    const double d1x = a.x - before.x, d1y = a.y - before.y;  // direction into a
    const double d2x = b.x - after.x, d2y = b.y - after.y;    // direction into b, backwards
    const double denominator = d1x * d2y - d1y * d2x;
    if (std::fabs(denominator) < 1e-12) return false;
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double t = (ex * d2y - ey * d2x) / denominator;
    const double s = (ex * d1y - ey * d1x) / denominator;
    if (t <= 0 || s <= 0) return false;
    corner = {a.x + t * d1x, a.y + t * d1y};
    const double slack = 1e-9;
    if (corner.x < -slack || corner.y < -slack || corner.x > width + slack || corner.y > height + slack)
        return false;
    added = std::fabs(Cross(a, b, corner)) / 2;
    return true;
}

// Lets edges go, cheapest first, while there are too many corners or a removal costs next to
// nothing. False when the polygon cannot get down to kMaxOutlineCorners inside the frame.
bool ReduceCorners(std::vector<Point>& polygon, double width, double height) {
    const double negligible = kNegligibleShare * width * height;
    while (polygon.size() > 3) {
        std::size_t best = polygon.size();
        double best_added = 0;
        Point best_corner{};
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            Point corner;
            double added;
            if (EdgeRemoval(polygon, i, width, height, corner, added) &&
                (best == polygon.size() || added < best_added)) {
                best = i;
                best_added = added;
                best_corner = corner;
            }
        }
        const bool too_many = polygon.size() > static_cast<std::size_t>(kMaxOutlineCorners);
        if (best == polygon.size()) return !too_many;
        if (!too_many && best_added > negligible) return true;
        // Corner `best` becomes the meeting point; the one after it goes.
        polygon[best] = best_corner;
        polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>((best + 1) % polygon.size()));
    }
    return true;
}

}  // namespace

ImageOutline FindOutline(const std::uint8_t* rgba, int width, int height, int row_pixels, bool filtered) {
    ImageOutline outline;
    if (!rgba || width <= 0 || height <= 0) return outline;
    std::vector<Point> polygon = ConvexHull(VisibleFootprints(rgba, width, height, row_pixels, filtered));
    const double frame_area = static_cast<double>(width) * height;
    if (polygon.size() < 3 || !ReduceCorners(polygon, width, height)) return outline;
    if (Area(polygon) > (1 - kWorthwhileShare) * frame_area) return outline;
    outline.corners = static_cast<int>(polygon.size());
    for (int i = 0; i < outline.corners; ++i) {
        outline.x[i] = static_cast<float>(polygon[static_cast<std::size_t>(i)].x);
        outline.y[i] = static_cast<float>(polygon[static_cast<std::size_t>(i)].y);
    }
    return outline;
}

bool OutlineKeepsPixels(int blend_mode) {
    return blend_mode == BlendMask || blend_mode == BlendAlpha || blend_mode == BlendLight;
}

}  // namespace platform::detail
