/*
 * Finds the outlines in a corner mask one at a time, wiping each from the working mask so that the
 * next scan meets what is left. FindNextOutline takes the first set corner from the cursor on,
 * walks round its area and passes the points to ClearOutline, whose inversion sets the holes
 * inside for later scans to find. The cursor and the working mask carry the state between calls
 * and belong together.
 */
#include "Runtime/Meshes/Sprites/OutlineTracing.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Meshes/Sprites/CornerMask.h"

namespace
{
// The 8 neighbour directions in the order the trace searches them (also angular order).
const int kDirX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Entry d must be the step that OutlineStepDirection numbers d, since the trace searches on from
// the number it returns: 3 is (1, -1) in both.
const int kDirY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

// Inverts the working mask inside the traced outline (clearing a filled area and setting the
// inside of each hole), then clears the outline's own corners.
void ClearOutline(CornerMask& mask, const std::vector<OutlinePoint>& points)
{
    const size_t n = points.size();
    const int rx = int(points[0].x);
    int previousRow = int(points.back().y);
    size_t i = 0;
    while (i < n)
    {
        const int row = int(points[i].y);
        int crossing = int(points[i].x);
        size_t j = i;
        while (j + 1 < n && int(points[j + 1].y) == row)
        {
            const int from = int(points[j].x), to = int(points[j + 1].x);
            // Coming up from the row below, a run crosses at its right end, coming down at its
            // left: rising to x 5 and running on to 7 gives 7.
            if ((to > from && previousRow < row) || (to < from && previousRow > row))
                crossing = to;
            ++j;
        }
        // Both sides of an area flip from the same column rx, so the shared part cancels: with rx
        // 2, crossings 3 and 7 leave only the stretch between 3 and 7 inverted.
        const int begin = std::min(rx, crossing), end = std::max(rx, crossing);
        const bool turnsBack = int(points[(j + 1) % n].y) == previousRow && row != previousRow;
        // Flipping twice restores the row: only a single pass changes anything.
        if (!turnsBack && begin < end)
            mask.bits.flip_range(size_t(begin) + size_t(row) * size_t(mask.width),
                                 size_t(end) + size_t(row) * size_t(mask.width));
        previousRow = row;
        i = j + 1;
    }
    // Done after the flips, so these corners end clear whatever the flips did to them; the start
    // is among them, which lets the scan move on.
    for (const OutlinePoint& point : points)
        mask.bits.reset(size_t(point.x) + size_t(point.y) * size_t(mask.width));
}
} // namespace

bool FindNextOutline(CornerMask& working, const CornerMask& reference, size_t& cursor, TracedOutline& out)
{
    const size_t total = working.bits.size();
    const auto* blocks = working.bits.blocks();
    const size_t blockBits = sizeof(*blocks) * 8;
    for (;;)
    {
        size_t start = total;
        for (size_t block = cursor / blockBits; block < working.bits.num_blocks(); ++block)
        {
            auto word = blocks[block];
            if (block == cursor / blockBits)
                word &= decltype(word)(~decltype(word)(0)) << (cursor % blockBits);
            if (word != 0)
            {
                start = block * blockBits + size_t(__builtin_ctzll(word));
                break;
            }
        }
        if (start >= total)
            return false;
        cursor = start;
        const int sx = int(start % size_t(working.width)), sy = int(start / size_t(working.width));
        out.points.clear();
        out.kind = reference.Test(sx, sy) ? OutlinePath::kOuter : OutlinePath::kHole;
        double area = 0;
        int px = sx - 1, py = sy, cx = sx, cy = sy;
        const size_t limit = total * 4 + 8;
        for (;;)
        {
            OutlinePoint point;
            point.x = float(cx);
            point.y = float(cy);
            out.points.push_back(point);
            const int back = OutlineStepDirection(px - cx, py - cy);
            int nx = 0, ny = 0;
            bool found = false;
            // The search begins just past the corner it came from and tries that one last, so a
            // dead end walks back.
            for (int k = 1; k <= 8 && !found; ++k)
            {
                const int d = (back + k) % 8;
                nx = cx + kDirX[d];
                ny = cy + kDirY[d];
                found = nx >= 0 && ny >= 0 && nx < working.width && ny < working.height && working.Test(nx, ny);
            }
            if (!found)
                break;
            area += (double(cx) * ny - double(nx) * cy) / 2;
            if ((nx == sx && ny == sy) || out.points.size() > limit)
                break;
            px = cx;
            py = cy;
            cx = nx;
            cy = ny;
        }
        ClearOutline(working, out.points);
        // The area runs through the corners themselves: a block of 3 by 3 corners gives 4 and
        // stays, 2 by 2 gives 1 and is skipped.
        if (std::fabs(area) < 4)
            continue;
        if ((out.kind == OutlinePath::kOuter && area < 0) || (out.kind == OutlinePath::kHole && area > 0))
            std::reverse(out.points.begin(), out.points.end());
        out.area = float(std::fabs(area));
        return true;
    }
}
