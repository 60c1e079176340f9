/*
 * Checks that TIndexPixels, built from a cell map, lists the horizontal stretches of cells that
 * hold a given index, top row first, along with the rectangle bounding them. Drawn turns rows of
 * characters into a TVoxBitmap. Each TRunsCase pairs a drawing and an index with the runs and
 * bounds expected. One parameterised test then compares every run field by field, in order, and
 * finally the bounds.
 */
#include "mimic/indexpixels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mimic/voxbitmap2.h"

namespace {

// A map drawn row by row: a digit is that index, '.' is no index.
TVoxBitmap Drawn(const std::vector<std::string>& rows) {
  TVoxBitmap map;
  const int width = static_cast<int>(rows.front().size());
  const int height = static_cast<int>(rows.size());
  map.SetSize(width, height, 10);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      map.SetCell(x, y, c == '.' ? 10 : c - '0');
    }
  return map;
}

struct TRunsCase {
  const char* name;
  std::vector<std::string> rows;
  int index;
  // Each expected run is written as {y, x, length}: "..111." in row 0 gives {0, 2, 3}.
  std::vector<TPixelRun> runs;
  QRect bounds;
};

class IndexPixelsRuns : public testing::TestWithParam<TRunsCase> {};

TEST_P(IndexPixelsRuns, AreTheLongestStretchesInRowOrder) {
  const TRunsCase& c = GetParam();
  TIndexPixels pixels;
  pixels.Build(Drawn(c.rows));
  std::vector<TPixelRun> runs(pixels.Runs(c.index).begin(), pixels.Runs(c.index).end());
  ASSERT_EQ(runs.size(), c.runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].y, c.runs[i].y) << "run " << i;
    EXPECT_EQ(runs[i].x, c.runs[i].x) << "run " << i;
    EXPECT_EQ(runs[i].length, c.runs[i].length) << "run " << i;
  }
  // An index that the map lacks gives no runs and an empty QRect(), as the last case checks.
  EXPECT_EQ(pixels.Bounds(c.index), c.bounds);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, IndexPixelsRuns,
    testing::Values(
        TRunsCase{"OneRowIsOneRun", {"..111.", "......"}, 1, {{0, 2, 3}}, QRect(2, 0, 3, 1)},
        TRunsCase{"AGapSplitsARow", {"11.211", "......"}, 1, {{0, 0, 2}, {0, 4, 2}}, QRect(0, 0, 6, 1)},
        TRunsCase{"RowsComeTopFirst", {".3..", "333.", "..33"}, 3, {{0, 1, 1}, {1, 0, 3}, {2, 2, 2}},
                  QRect(0, 0, 4, 3)},
        TRunsCase{"ARunReachesTheRightEdge", {"..55", "5555"}, 5, {{0, 2, 2}, {1, 0, 4}}, QRect(0, 0, 4, 2)},
        TRunsCase{"AnIndexTheMapLacksHasNone", {"11", "22"}, 4, {}, QRect()}),
    [](const testing::TestParamInfo<TRunsCase>& info) { return info.param.name; });

}  // namespace
