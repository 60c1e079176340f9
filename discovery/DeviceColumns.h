#pragma once
// The widths of the device finder's grid columns: each as wide as its title and its
// texts need, up to a third of the grid, and the room left over shared out equally.
// A longer text ends in an ellipsis, and resting the mouse on its cell shows it
// whole. A column the technician sized keeps its width until the next search. The
// columns follow the grid's size by themselves.
#include <QObject>
#include <vector>

class QTableWidget;

class TDeviceColumns : public QObject {
 public:
  explicit TDeviceColumns(QTableWidget& grid);

  // Widens the columns a new row's texts need more room in.
  void FitToRow(int row);
  // The rows are gone: the columns go back to what their titles need.
  void Restart();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Measures every row again.
  void FitToGrid();
  int Need(int column, int textWidth) const;
  void LayOut();

  QTableWidget& grid_;
  QObject* viewport_;
  std::vector<int> needs_;
  std::vector<int> handWidths_;  // 0: sized by the layout
  bool layingOut_ = false;
};
