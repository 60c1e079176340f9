// The device finder's grid: its columns' widths, and texts too long for them.
#include <netinet/in.h>

#include <QHeaderView>
#include <QToolTip>
#include <vector>

#include "tests/discovery/device_finder_fixture.h"
#include "tests/support/udp_peer.h"

namespace {

// Counts the tool tips asked of a widget: the mouse rested on it.
struct TToolTipRequests final : QObject {
  explicit TToolTipRequests(QWidget& widget) { widget.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    count += event->type() == QEvent::ToolTip ? 1 : 0;
    return false;
  }
  int count = 0;
};

TEST_F(DeviceFinderTest, AtItsOpeningSizeEveryTitleAndTextShowsWholeAndEachColumnWidensByItself) {
  StartIndicator(server);
  Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(finder.get()));
  Find(kLoopbackItem);
  ASSERT_TRUE(WaitForRows(1));
  QTableWidget& grid = Grid();
  QHeaderView& header = *grid.horizontalHeader();
  int total = 0;
  for (int c = 0; c < grid.columnCount(); ++c) {
    const QString title = grid.horizontalHeaderItem(c)->text();
    EXPECT_GE(grid.columnWidth(c), header.sectionSizeHint(c)) << title.toStdString();
    const QString text = grid.item(0, c)->text();
    EXPECT_GT(grid.columnWidth(c), grid.fontMetrics().horizontalAdvance(text) + 6) << text.toStdString();
    total += grid.columnWidth(c);
  }
  EXPECT_LE(total, grid.viewport()->width()) << "the row needs scrolling";

  // A drag on the border between two titles widens the left one only.
  const int wide = grid.columnWidth(1), next = grid.columnWidth(2);
  const QPoint border(header.sectionViewportPosition(1) + wide - 1, header.height() / 2);
  QTest::mousePress(header.viewport(), Qt::LeftButton, {}, border);
  QTest::mouseMove(header.viewport(), border + QPoint(20, 0));
  QTest::mouseMove(header.viewport(), border + QPoint(40, 0));
  QTest::mouseRelease(header.viewport(), Qt::LeftButton, {}, border + QPoint(40, 0));
  EXPECT_EQ(grid.columnWidth(1), wide + 40);
  EXPECT_EQ(grid.columnWidth(2), next);
}

TEST_F(DeviceFinderTest, ALongTextEndsInAnEllipsisShowsWholeInItsToolTipAndWidensNoColumnForGood) {
  TUdpPeer responder("127.255.255.255", TfrmNetworkDevices::kDiscoveryPort);
  ASSERT_TRUE(responder.Bound());
  Open();
  finder->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(finder.get()));
  QTableWidget& grid = Grid();
  auto widths = [&] {
    std::vector<int> w;
    for (int c = 0; c < grid.columnCount(); ++c) w.push_back(grid.columnWidth(c));
    return w;
  };
  const std::vector<int> opening = widths();
  // Rests the mouse on a cell as a person does; the tool tip it shows, or "(none)".
  TToolTipRequests requests(*grid.viewport());
  auto toolTipOf = [&](int column) {
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, kWaitMs));
    requests.count = 0;
    const QPoint cell = grid.visualRect(grid.model()->index(0, column)).center();
    QTest::mouseMove(grid.viewport(), cell + QPoint(1, 0));
    QTest::mouseMove(grid.viewport(), cell);
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests.count > 0; }, kWaitMs));
    return QToolTip::isVisible() ? QToolTip::text() : QStringLiteral("(none)");
  };

  QString name;
  for (int i = 0; i < 90; ++i) name += QStringLiteral("Line %1 ").arg(i, 3, 10, QLatin1Char('0'));
  Find(kLoopbackItem);
  QByteArray probe;
  sockaddr_in finderAddress{};
  ASSERT_TRUE(responder.Receive(probe, &finderAddress));
  ASSERT_TRUE(responder.SendTo("<velmacor><device><name>" + name.toLatin1() + "</name></device></velmacor>", finderAddress));
  ASSERT_TRUE(WaitForRows(1));
  ASSERT_EQ(RowText(0)[2], name);
  // The name is cut, and the columns beside it stay in sight.
  EXPECT_LT(grid.columnWidth(2), grid.fontMetrics().horizontalAdvance(name));
  EXPECT_LE(grid.columnWidth(2), grid.viewport()->width() / 2);
  EXPECT_EQ(toolTipOf(2), name);
  EXPECT_EQ(toolTipOf(0), QStringLiteral("(none)")) << "the address shows whole";
  // A wider window measures every row again, and still cuts the name.
  finder->resize(finder->width() + 200, finder->height());
  ASSERT_TRUE(QTest::qWaitFor([&] { return grid.viewport()->width() > 1000; }, kWaitMs));
  EXPECT_LE(grid.columnWidth(2), grid.viewport()->width() / 2);
  finder->resize(finder->width() - 200, finder->height());
  ASSERT_TRUE(QTest::qWaitFor([&] { return grid.viewport()->width() < 1000; }, kWaitMs));

  // A column sized by hand keeps its width while the others are laid out again for a new row.
  QHeaderView& header = *grid.horizontalHeader();
  const int dragged = grid.columnWidth(0) + 30;
  const QPoint border(header.sectionViewportPosition(0) + grid.columnWidth(0) - 1, header.height() / 2);
  QTest::mousePress(header.viewport(), Qt::LeftButton, {}, border);
  QTest::mouseMove(header.viewport(), border + QPoint(15, 0));
  QTest::mouseMove(header.viewport(), border + QPoint(30, 0));
  QTest::mouseRelease(header.viewport(), Qt::LeftButton, {}, border + QPoint(30, 0));
  ASSERT_EQ(grid.columnWidth(0), dragged);
  const int hostnameWidth = grid.columnWidth(8);
  ASSERT_TRUE(responder.SendTo("<velmacor><device><hostname>" + QByteArray(40, 'h') + "</hostname></device></velmacor>",
                               finderAddress));
  ASSERT_TRUE(WaitForRows(2));
  EXPECT_GT(grid.columnWidth(8), hostnameWidth);
  EXPECT_EQ(grid.columnWidth(0), dragged);

  // The next search has short texts only: every column is as wide as at the opening,
  // the one sized by hand too.
  Find(kLoopbackItem);
  EXPECT_EQ(widths(), opening);
  ASSERT_TRUE(responder.AnswerProbe("<velmacor><device><name>Short</name></device></velmacor>"));
  ASSERT_TRUE(WaitForRows(1));
  EXPECT_EQ(widths(), opening);
}

}  // namespace
