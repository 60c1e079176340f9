/*
 * Makes clickable keys from a key map picture scaled to a TVoxMimic canvas. The mouse calls track
 * one held key and fire the key callbacks. The held key is shown by XOR-ing its pixels, which a
 * second toggle undoes. Now is a replaceable clock that held times are measured with.
 */
#include "mimic/voxButton2.h"

#include <algorithm>
#include <limits>

#include "mimic/voxMimic2.h"

TVoxLCDButtons::TVoxLCDButtons() : Now([] { return std::chrono::steady_clock::now(); }) {}

void TVoxLCDButtons::Load(const QString& fileName, TVoxMimic* control) {
  // Deactivating first means an exception from loading or scaling leaves the keys inactive,
  // because active_ is set only at the end.
  Deactivate();
  if (fileName.isEmpty()) return;
  control_ = control;
  TVoxBitmap file;
  file.LoadFromFile(fileName);
  TVoxBitmap scaled;
  // Scaled to the canvas size, so Index takes canvas coordinates.
  scaled.AssignScaled(file, control->Canvas().width(), control->Canvas().height());
  keyPixels_.Build(scaled);
  KeyMap = std::move(scaled);
  active_ = true;
}

void TVoxLCDButtons::Deactivate() {
  active_ = false;
  heldKey_ = -1;
}

void TVoxLCDButtons::MouseDown(int x, int y) {
  if (!active_) return;
  const int k = KeyMap.Index(x, y);
  // A second press without a release ends the first key, firing its up and pressed callbacks
  // before the new key goes down.
  if (heldKey_ >= 0) MouseUp();
  // An index of IndexCount or more lies on no key and presses nothing.
  if (k >= KeyMap.IndexCount) return;
  heldKey_ = k;
  pressTime_ = Now();
  ToggleHighlight(control_->Canvas().rect());
  if (OnKeyDown) OnKeyDown(this, k);
}

void TVoxLCDButtons::MouseUp() {
  if (!active_ || heldKey_ < 0) return;
  ToggleHighlight(control_->Canvas().rect());
  const int k = heldKey_;
  heldKey_ = -1;
  if (OnKeyUp) OnKeyUp(this, k);
  if (OnKeyPressed) OnKeyPressed(this, k, HeldMs());
}

void TVoxLCDButtons::CheckAutoRelease(int ms) {
  if (heldKey_ >= 0 && HeldMs() >= ms) MouseUp();
}

void TVoxLCDButtons::RestoreHighlight(const QRegion& area) {
  if (active_ && heldKey_ >= 0) ToggleHighlight(area);
}

void TVoxLCDButtons::ToggleHighlight(const QRegion& area) {
  QImage& canvas = control_->Canvas();
  // Only a 32-bit canvas of the map's size matches the run coordinates; otherwise nothing is
  // flipped.
  if (canvas.size() != QSize(keyPixels_.Width(), keyPixels_.Height()) || canvas.depth() != 32) return;
  const QRegion clip = area & canvas.rect();
  auto* pixels = reinterpret_cast<QRgb*>(canvas.bits());
  const auto width = static_cast<std::uint32_t>(canvas.width());
  int left = canvas.width(), top = canvas.height(), right = -1, bottom = -1;
  for (const TPixelRun& run : keyPixels_.Runs(heldKey_)) {
    QRgb* const row = pixels + static_cast<std::size_t>(run.y) * width;
    for (int x = run.x; x < run.x + run.length; ++x) {
      if (!clip.contains(QPoint(x, run.y))) continue;
      // XOR with the same mask twice gives back the original pixel, which is what makes this a
      // toggle and lets RestoreHighlight reapply it after a redraw.
      row[x] ^= 0x444444u;
      left = std::min(left, x);
      top = std::min(top, run.y);
      right = std::max(right, x);
      bottom = std::max(bottom, run.y);
    }
  }
  if (right >= left) control_->CanvasChanged(QRect(QPoint(left, top), QPoint(right, bottom)));
}

int TVoxLCDButtons::HeldMs() const {
  const auto held = std::chrono::round<std::chrono::milliseconds>(Now() - pressTime_).count();
  // Clamped so that a hold longer than an int of milliseconds still fits.
  return static_cast<int>(std::clamp<long long>(held, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
