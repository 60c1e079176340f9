/*
 * Draws a segment LCD into a canvas image. LoadMap indexes each segment's pixel runs from a scaled
 * map, and CaptureBackground keeps the picture under the LCD. Draw then brings the canvas up to
 * date with the segment states. It composes everything again when the colours, the place or the
 * canvas's cache key changed; otherwise it draws only the segments whose lit state differs from
 * shown_.
 */
#include "mimic/voxlcd2.h"

#include <algorithm>
#include <cstring>

namespace {

// Any other character reads as 0, so it turns its four segments off.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace

// Starts with 500 states, each 1, until LoadMap resizes them to a map's count.
TVoxLCD::TVoxLCD() : states_(500, 1) {}

void TVoxLCD::LoadMap(int width, int height, const QString& fileName) {
  TVoxBitmap file;
  file.LoadFromFile(fileName);
  ++mapLoads_;
  TVoxBitmap scaled;
  scaled.AssignScaled(file, width, height);
  TIndexPixels pixels;
  // Built into locals and moved in only after reading, scaling and indexing succeed, so a failure
  // leaves the old map.
  pixels.Build(scaled);
  Map = std::move(scaled);
  pixels_ = std::move(pixels);
  sizeCache_ = QSize(width, height);
  loaded_ = true;
  composeAll_ = true;
  // One slot more than the segment count; existing states keep their values and added ones start
  // off.
  states_.resize(static_cast<std::size_t>(Map.IndexCount) + 1, 0);
}

void TVoxLCD::CaptureBackground(int x, int y, const QImage& canvas, int height, int width) {
  // Negative sizes become empty; RGB32 matches the canvas rows that Compose copies into.
  Background = canvas.copy(x, y, std::max(width, 0), std::max(height, 0)).convertToFormat(QImage::Format_RGB32);
  composeAll_ = true;
}

QRegion TVoxLCD::Draw(int x, int y, QImage& canvas, int height, int width) {
  if (!loaded_ || sizeCache_ != QSize(width, height)) LoadMap(width, height, Map.FileName);
  const QSize mapSize(pixels_.Width(), pixels_.Height());
  if (Background.size() != mapSize) {
    // Made the map's size so background rows line up with the segment runs.
    Background = Background.copy(QRect(QPoint(0, 0), mapSize));
    composeAll_ = true;
  }
  if (Background.isNull()) return {};
  if (canvas.format() != QImage::Format_RGB32) canvas = canvas.convertToFormat(QImage::Format_RGB32);
  const QPoint at(x, y);
  if (OnColor != shownOn_ || OffColor != shownOff_ || canvas.cacheKey() != canvasKey_ || at != canvasAt_)
    composeAll_ = true;
  const QRegion written = Compose(canvas, at);
  // Recorded after Compose, whose write changes the key; recording it before would force a full
  // draw every time.
  canvasKey_ = canvas.cacheKey();
  canvasAt_ = at;
  shownOn_ = OnColor;
  shownOff_ = OffColor;
  return written;
}

// Writes the segments whose state changed straight into the canvas, the
// background picture under those that went out. Taking the canvas's pixels marks
// it written, so they are taken only once something is to be written.
QRegion TVoxLCD::Compose(QImage& canvas, QPoint at) {
  const QRect lcd = QRect(at, Background.size()) & canvas.rect();
  const auto count = static_cast<std::size_t>(Map.IndexCount);
  const bool all = composeAll_;
  composeAll_ = false;
  // On a fresh canvas every segment starts out as unlit.
  if (all) shown_.assign(count, 0);
  if (lcd.isEmpty()) return {};
  uchar* bits = nullptr;
  const auto stride = static_cast<std::size_t>(canvas.bytesPerLine());
  const auto row = [&](int y) {
    if (!bits) bits = canvas.bits();
    return reinterpret_cast<QRgb*>(bits + static_cast<std::size_t>(y) * stride);
  };
  if (all) {
    for (int y = lcd.top(); y <= lcd.bottom(); ++y) {
      const auto* under = reinterpret_cast<const QRgb*>(Background.constScanLine(y - at.y()));
      std::memcpy(row(y) + lcd.left(), under + (lcd.left() - at.x()), static_cast<std::size_t>(lcd.width()) * sizeof(QRgb));
    }
  }
  const QRgb on = PixelOf(OnColor);
  const QRgb off = PixelOf(OffColor);
  const bool paintOff = OffColor != clNone;
  // Each changed segment's rectangle, as long as there are few: past that (a
  // new weight in every digit) the box around them costs less to build and show.
  constexpr std::size_t kMostRects = 16;
  std::vector<QRect> rects;
  QRect bounds;
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint8_t lit = states_[k] != 0;
    // A canvas drawn afresh shows the background under every segment.
    if (all ? !lit && !paintOff : lit == shown_[k]) continue;
    shown_[k] = lit;
    for (const TPixelRun& run : pixels_.Runs(static_cast<int>(k))) {
      const int y = run.y + at.y();
      const int left = std::max(run.x + at.x(), lcd.left());
      const int right = std::min(run.x + run.length + at.x(), lcd.right() + 1);
      // Runs are clipped to the part of the LCD that lies on the canvas.
      if (y < lcd.top() || y > lcd.bottom() || left >= right) continue;
      QRgb* to = row(y) + left;
      if (lit || paintOff)
        std::fill_n(to, right - left, lit ? on : off);
      else
        std::memcpy(to, reinterpret_cast<const QRgb*>(Background.constScanLine(run.y)) + (left - at.x()),
                    static_cast<std::size_t>(right - left) * sizeof(QRgb));
    }
    const QRect box = pixels_.Bounds(static_cast<int>(k)).translated(at) & lcd;
    if (box.isEmpty()) continue;
    bounds |= box;
    // Pushing stops at 17 boxes; for example, 20 changed segments return only the box around them.
    if (rects.size() <= kMostRects) rects.push_back(box);
  }
  if (all) return QRegion(lcd);
  if (rects.size() > kMostRects) return QRegion(bounds);
  QRegion changed;
  for (const QRect& box : rects) changed |= box;
  return changed;
}

void TVoxLCD::SetSegment(int index, std::uint8_t state) {
  if (index >= 0 && index < Map.IndexCount) states_[static_cast<std::size_t>(index)] = state;
}

void TVoxLCD::SetSegmentsHex(std::string_view text) {
  const int count = Map.IndexCount;
  for (std::size_t k = 0; k < text.size(); ++k) {
    // For example, "A" (1010) sets segments 0 to 3 to 1,0,1,0; with 6 segments, "FF" sets 0 to 5,
    // and SetSegment ignores the last two bits.
    const int first = static_cast<int>(k) * 4;
    if (first >= count) break;
    const int v = HexValue(text[k]);
    for (int bit = 0; bit < 4; ++bit) SetSegment(first + bit, static_cast<std::uint8_t>((v >> (3 - bit)) & 1));
  }
}
