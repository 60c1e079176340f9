#include "mimic/indexpixels.h"

#include <algorithm>
#include <numeric>

#include "mimic/voxbitmap2.h"

void TIndexPixels::Build(const TVoxBitmap& map) {
  width_ = map.Width;
  height_ = map.Height;
  const auto& cells = map.Cells();
  // Sized by the indices the map holds, not by the count its header names, which
  // may be far larger.
  const auto limit = static_cast<std::uint16_t>(std::clamp(map.IndexCount, 0, TVoxBitmap::kMaxIndexCount));
  std::size_t count = 0;
  for (const std::uint16_t k : cells)
    if (k < limit) count = std::max<std::size_t>(count, k + 1u);
  const auto w = static_cast<std::size_t>(std::max(width_, 0));
  const auto h = static_cast<std::size_t>(std::max(height_, 0));
  // The map is stored column by column; the runs go along its rows.
  const auto cell = [&](std::size_t x, std::size_t y) { return cells[x * h + y]; };
  const auto startsRun = [&](std::size_t x, std::size_t y, std::uint16_t k) {
    return k < count && (x == 0 || cell(x - 1, y) != k);
  };
  start_.assign(count + 1, 0);
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x)
      if (const std::uint16_t k = cell(x, y); startsRun(x, y, k)) ++start_[k + 1u];
  std::partial_sum(start_.begin(), start_.end(), start_.begin());
  runs_.resize(start_[count]);
  std::vector<std::uint32_t> next(start_.begin(), start_.end() - 1);
  // The bounds grow with the pixels in the same pass: a map may hold a few indices
  // numbered in the tens of thousands, and a pass over every number below them
  // would cost more than the map itself.
  bounds_.assign(count, QRect());
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint16_t k = cell(x, y);
      if (k >= count) continue;
      if (startsRun(x, y, k))
        runs_[next[k]++] = {static_cast<int>(y), static_cast<int>(x), 0};
      ++runs_[next[k] - 1].length;
      // In row order the first pixel is in the top row, and each later one in that row or below.
      QRect& box = bounds_[k];
      const QPoint at(static_cast<int>(x), static_cast<int>(y));
      if (box.isNull()) {
        box = QRect(at, at);
      } else {
        box.setBottom(at.y());
        box.setLeft(std::min(box.left(), at.x()));
        box.setRight(std::max(box.right(), at.x()));
      }
    }
  }
}

std::span<const TPixelRun> TIndexPixels::Runs(int k) const {
  if (k < 0 || static_cast<std::size_t>(k) + 1 >= start_.size()) return {};
  const auto first = start_[static_cast<std::size_t>(k)];
  const auto last = start_[static_cast<std::size_t>(k) + 1];
  return {runs_.data() + first, last - first};
}

QRect TIndexPixels::Bounds(int k) const {
  if (k < 0 || static_cast<std::size_t>(k) >= bounds_.size()) return {};
  return bounds_[static_cast<std::size_t>(k)];
}
