#include "discovery/DeviceColumns.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolTip>
#include <algorithm>

namespace {

class TWholeTextTips final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    if (sizeHint(option, index).width() > option.rect.width())
      QToolTip::showText(event->globalPos(), index.data().toString(), view->viewport(), option.rect);
    else
      QToolTip::hideText();
    return true;
  }
};

}  // namespace

TDeviceColumns::TDeviceColumns(QTableWidget& grid)
    : QObject(&grid),
      grid_(grid),
      viewport_(grid.viewport()),
      needs_(static_cast<std::size_t>(grid.columnCount())),
      handWidths_(needs_.size()) {
  grid_.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid_.setWordWrap(false);  // one line a cell, cut at its end
  grid_.setItemDelegate(new TWholeTextTips(&grid_));
  connect(grid_.horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    if (!layingOut_) handWidths_[static_cast<std::size_t>(column)] = width;
  });
  viewport_->installEventFilter(this);
  FitToGrid();
}

bool TDeviceColumns::eventFilter(QObject* watched, QEvent* event) {
  // Compared by address alone: the viewport hears events while the grid is destroyed.
  if (event->type() == QEvent::Resize && watched == viewport_) FitToGrid();
  return false;
}

// A third of the grid leaves the other columns room beside the widest.
int TDeviceColumns::Need(int column, int textWidth) const {
  return std::max(grid_.horizontalHeader()->sectionSizeHint(column), std::min(textWidth, grid_.viewport()->width() / 3));
}

void TDeviceColumns::FitToGrid() {
  const QAbstractItemView& view = grid_;  // where measuring a column is public
  for (int c = 0; c < grid_.columnCount(); ++c) needs_[static_cast<std::size_t>(c)] = Need(c, view.sizeHintForColumn(c));
  LayOut();
}

// A new row is measured alone: measuring every row for each of a thousand replies
// would keep the window busy for many seconds.
void TDeviceColumns::FitToRow(int row) {
  const int gridLine = grid_.showGrid() ? 1 : 0;
  bool tooNarrow = false;
  for (int c = 0; c < grid_.columnCount(); ++c) {
    int& need = needs_[static_cast<std::size_t>(c)];
    need = std::max(need, Need(c, grid_.sizeHintForIndex(grid_.model()->index(row, c)).width() + gridLine));
    tooNarrow = tooNarrow || (handWidths_[static_cast<std::size_t>(c)] == 0 && grid_.columnWidth(c) < need);
  }
  if (tooNarrow) LayOut();
}

void TDeviceColumns::Restart() {
  std::fill(handWidths_.begin(), handWidths_.end(), 0);
  FitToGrid();
}

void TDeviceColumns::LayOut() {
  int used = 0;
  int shared = 0;
  for (std::size_t c = 0; c < needs_.size(); ++c) {
    used += handWidths_[c] > 0 ? handWidths_[c] : needs_[c];
    shared += handWidths_[c] > 0 ? 0 : 1;
  }
  const int spare = shared > 0 ? std::max(grid_.viewport()->width() - used, 0) / shared : 0;
  layingOut_ = true;
  for (std::size_t c = 0; c < needs_.size(); ++c)
    grid_.setColumnWidth(static_cast<int>(c), handWidths_[c] > 0 ? handWidths_[c] : needs_[c] + spare);
  layingOut_ = false;
}
