#pragma once
// The pixels of a scaled index map grouped by index, so that lighting one segment
// or highlighting one key touches only its own pixels instead of the whole map.
// They are kept as stretches along the picture's rows: a segment drawn stretch by
// stretch writes memory in the order it lies, where pixel by pixel down the map's
// columns every pixel was a cache line of its own, cold after a poll period.
#include <QRect>
#include <cstdint>
#include <span>
#include <vector>

class TVoxBitmap;

// Pixels x .. x + length - 1 of row y.
struct TPixelRun {
  int y = 0;
  int x = 0;
  int length = 0;
};

class TIndexPixels {
 public:
  // Groups the cells of map. Cells holding the map's "nothing here" value are left out.
  void Build(const TVoxBitmap& map);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The pixels of index k as the longest stretches along its rows, top row first,
  // each row from the left; empty for an index the map lacks.
  std::span<const TPixelRun> Runs(int k) const;
  // The smallest rectangle holding index k's pixels; empty for an index the map lacks.
  QRect Bounds(int k) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> start_;  // start_[k]..start_[k+1] are index k's runs
  std::vector<TPixelRun> runs_;
  std::vector<QRect> bounds_;  // by index, worked out once
};
