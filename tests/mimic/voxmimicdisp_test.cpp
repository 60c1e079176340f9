/*
 * Tests TVoxMimicDisp on the fixture's small panel. It covers the default properties, how lit and
 * unlit segments paint over the picture, and the LCD rectangle given in thousandths of the
 * control. It also covers how a picture or map that cannot be read is reported through the
 * prompter after the loading call, and how resizes and segment changes are turned into map reads
 * and paints. In the hex segment strings, segment s is bit 3 - s % 4 of digit s / 4: "8" lights
 * segment 0, "4" segment 1, "C" both, and "F" the first four.
 */
#include "mimic/voxMimicDisp.h"

#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QSignalSpy>
#include <vector>

#include "tests/mimic/mimic_fixture.h"

namespace {

using Fixture = MimicFixture;

TEST_F(Fixture, CreatedWithWholeControlAsLcdAndBlackSegments) {
  // A control built with no setup: a 100 by 100 size, the LCD over the whole control (1000 by 1000
  // thousandths from the top left), OnColor 0, and no active keys.
  TVoxMimicDisp fresh;
  EXPECT_EQ(fresh.size(), QSize(100, 100));
  EXPECT_EQ(fresh.LCDLeft(), 0);
  EXPECT_EQ(fresh.LCDTop(), 0);
  EXPECT_EQ(fresh.LCDWidth(), 1000);
  EXPECT_EQ(fresh.LCDHeight(), 1000);
  EXPECT_EQ(fresh.LCD().OnColor, 0u);
  EXPECT_FALSE(fresh.Buttons().Active());
}

TEST_F(Fixture, LitSegmentsTakeOnColourAndUnlitShowTheBackground) {
  // The colour is set before Load.
  mimic->LCD().OnColor = 0x0000FFD0;
  Load();
  ASSERT_TRUE(mimic->LCDActive());
  // "8" lights segment 0 alone. Points (2, 2) and (5, 5) lie in it and take OnColor, while (8, 2),
  // (0, 0) and (6, 3) keep the picture.
  mimic->LCD().SetSegmentsHex("8");
  mimic->PaintLCD();
  EXPECT_EQ(Pixel(2, 2), qRgb(0xD0, 0xFF, 0x00));
  EXPECT_EQ(Pixel(5, 5), qRgb(0xD0, 0xFF, 0x00));
  EXPECT_EQ(Pixel(8, 2), Picture().pixel(8, 2));
  EXPECT_EQ(Pixel(0, 0), Picture().pixel(0, 0));
  EXPECT_EQ(Pixel(6, 3), Picture().pixel(6, 3));
}

TEST_F(Fixture, OffColourPaintsUnlitSegments) {
  mimic->LCD().OnColor = 0x000000FF;
  mimic->LCD().OffColor = 0x00FF0000;
  Load();
  // Colours are stored with red in the low byte, so OnColor 0x000000FF paints red and OffColor
  // 0x00FF0000 paints blue. "4" lights segment 1, so (9, 3), in segment 1, must show OnColor, and
  // (3, 3), in unlit segment 0, must show OffColor.
  mimic->LCD().SetSegmentsHex("4");
  mimic->PaintLCD();
  EXPECT_EQ(Pixel(3, 3), qRgb(0, 0, 0xFF));
  EXPECT_EQ(Pixel(9, 3), qRgb(0xFF, 0, 0));
  EXPECT_EQ(Pixel(15, 3), Picture().pixel(15, 3));
}

TEST_F(Fixture, SegmentsShowLitBeforeTheFirstStateString) {
  mimic->LCD().OnColor = 0x00FFFFFF;
  Load();
  // No state string has been sent yet, yet both segments already show OnColor.
  EXPECT_EQ(Pixel(3, 3), qRgb(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(Pixel(9, 3), qRgb(0xFF, 0xFF, 0xFF));
}

TEST_F(Fixture, LcdRectangleInThousandths) {
  mimic->resize(500, 300);
  mimic->SetLCDLeft(100);
  mimic->SetLCDTop(90);
  mimic->SetLCDWidth(650);
  mimic->SetLCDHeight(360);
  Load();
  // Each side is scaled by the control's size: 500 * 100 / 1000 = 50, 300 * 90 / 1000 = 27, 500 *
  // 650 / 1000 = 325 and 300 * 360 / 1000 = 108. The map is then read at the rectangle's size.
  EXPECT_EQ(mimic->LCDRect(), QRect(50, 27, 325, 108));
  EXPECT_EQ(mimic->LCD().Map.Width, 325);
  EXPECT_EQ(mimic->LCD().Map.Height, 108);
}

TEST_F(Fixture, LcdInsideItsRectangleLeavesTheRestOfThePicture) {
  mimic->SetLCDLeft(500);  // the LCD map is drawn on the right half, 20 x 20
  mimic->SetLCDWidth(500);
  mimic->LCD().OnColor = 0x00FFFFFF;
  Load();
  mimic->LCD().SetSegmentsHex("C");
  mimic->PaintLCD();
  // Segment 0 covers map columns 2..5 of 40, which the 20-pixel rectangle halves.
  EXPECT_EQ(Pixel(20 + 1, 3), qRgb(0xFF, 0xFF, 0xFF));
  // Control pixel 23 is map column 6, just past segment 0, so it keeps the picture.
  EXPECT_EQ(Pixel(20 + 3, 3), Picture().pixel(23, 3));
  EXPECT_EQ(Pixel(2, 3), Picture().pixel(2, 3));
}

TEST_F(Fixture, JpegWithLowerCaseExtensionIsAccepted) {
  // A lower-case ".jpg" loads, while ".jpeg", ".png" and a name with no extension are refused
  // below even though each holds a valid PNG picture.
  Picture().save(dir.Path("panel.jpg"), "JPEG");
  Load(dir.Path("panel.jpg"));
  EXPECT_TRUE(mimic->LCDActive());
  EXPECT_TRUE(mimic->Buttons().Active());
}

class UnusableBackground : public MimicFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnusableBackground, ReportedOnceAfterTheCallAndPanelStaysInactive) {
  const QString name = QString::fromLatin1(GetParam());
  Picture().save(dir.Path(name), "PNG");
  prompter.AnswerMessage(mrOk);
  Load(dir.Path(name));
  // No box may appear while Load runs. The message must arrive only once events are processed.
  EXPECT_TRUE(prompter.Prompts().empty()) << "the error box must be posted, not shown inside the load";
  // A second load before events run must not add a second box: after qWaitFor and a qWait(0) to
  // flush further posted events, exactly one prompt exists.
  mimic->Reload();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter.Prompts().empty(); }, 5000));
  QTest::qWait(0);
  ASSERT_EQ(prompter.Prompts().size(), 1u);
  EXPECT_EQ(prompter.Prompts()[0].text,
            QStringLiteral("Cannot read picture \"%1\". Image format not recognised").arg(dir.Path(name)));
  EXPECT_EQ(prompter.Prompts()[0].type, TMsgDlgType::mtError);
  EXPECT_EQ(prompter.Prompts()[0].buttons, unsigned{mbOK});
  EXPECT_FALSE(mimic->LCDActive());
  EXPECT_FALSE(mimic->Buttons().Active());
  int downs = 0;
  mimic->Buttons().OnKeyDown = [&](TVoxLCDButtons*, int) { ++downs; };
  // A press inside the panel reaches no OnKeyDown while the keys are inactive.
  QTest::mousePress(mimic.get(), Qt::LeftButton, {}, QPoint(22, 12));
  EXPECT_EQ(downs, 0);
}

INSTANTIATE_TEST_SUITE_P(Extensions, UnusableBackground, ::testing::Values("panel.jpeg", "panel.png", "panel"));

TEST_F(Fixture, AFixedBackgroundBringsThePanelBack) {
  prompter.AnswerMessage(mrOk);
  // A ".gif" background is refused. Once the file is changed and Reload is called, the LCD and
  // keys come back.
  Load(dir.Path("panel.gif"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.Messages().size() == 1; }, 5000));
  mimic->SetBackgroundFile(dir.Path("panel.BMP"));
  mimic->Reload();
  EXPECT_TRUE(mimic->LCDActive());
  EXPECT_TRUE(mimic->Buttons().Active());
}

struct MissingFile {
  const char* what;
  const char* background;
  const char* lcd;
  const char* key;
  const char* named;  // the file the message must name
  // Whether the LCD stays active. Only a missing key map leaves it active.
  bool lcdStillShows;
};
void PrintTo(const MissingFile& c, std::ostream* os) { *os << c.what; }

class MissingPanelFile : public MimicFixture, public ::testing::WithParamInterface<MissingFile> {};

TEST_P(MissingPanelFile, NamedInTheErrorAndPanelInactive) {
  const MissingFile& c = GetParam();
  lcdFile = dir.Path(c.lcd);
  keyFile = dir.Path(c.key);
  prompter.AnswerMessage(mrOk);
  Load(dir.Path(c.background));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter.Messages().empty(); }, 5000));
  EXPECT_TRUE(prompter.Messages()[0].contains(dir.Path(c.named))) << prompter.Messages()[0].toStdString();
  EXPECT_EQ(mimic->LCDActive(), c.lcdStillShows);
  EXPECT_FALSE(mimic->Buttons().Active());
}

INSTANTIATE_TEST_SUITE_P(
    Files, MissingPanelFile,
    ::testing::Values(
        MissingFile{"picture", "absent.BMP", "W830_830lcd.VB2", "W830_830key.VB2", "absent.BMP", false},
        MissingFile{"lcd map", "panel.BMP", "absentlcd.VB2", "W830_830key.VB2", "absentlcd.VB2", false},
        MissingFile{"key map", "panel.BMP", "W830_830lcd.VB2", "absentkey.VB2", "absentkey.VB2", true}));

TEST_F(Fixture, PictureThatIsNotABitmapIsReportedWithItsName) {
  dir.Write("broken.BMP", "this is not a picture");
  prompter.AnswerMessage(mrOk);
  Load(dir.Path("broken.BMP"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter.Messages().empty(); }, 5000));
  EXPECT_TRUE(prompter.Messages()[0].startsWith("Cannot read picture \"" + dir.Path("broken.BMP")));
}

TEST_F(Fixture, WithoutKeyFileThereAreNoKeys) {
  Load(QString(), false);
  EXPECT_TRUE(mimic->LCDActive());
  EXPECT_FALSE(mimic->Buttons().Active());
}

TEST_F(Fixture, ResizesAreLaidOutOnceWhenTheySettle) {
  mimic->show();
  Load();
  // MapLoads counts the map reads, so the test can tell when a resize actually rereads the maps.
  const int loads = mimic->LCD().MapLoads();
  for (int step = 1; step <= 5; ++step) {
    // Each resize flushes posted events, yet no map is read until the size settles.
    mimic->resize(kW + step, kH + step);
    QCoreApplication::sendPostedEvents();
  }
  EXPECT_TRUE(mimic->ReloadPending());
  EXPECT_EQ(mimic->LCD().MapLoads(), loads);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !mimic->ReloadPending(); }, 5000));
  // Exactly one further read follows, at the final size, for both the LCD map and the key map.
  EXPECT_EQ(mimic->LCD().MapLoads(), loads + 1);
  EXPECT_EQ(mimic->Canvas().size(), QSize(kW + 5, kH + 5));
  EXPECT_EQ(mimic->LCD().Map.Width, kW + 5);
  EXPECT_EQ(mimic->Buttons().KeyMap.Width, kW + 5);
}

TEST_F(Fixture, RepaintAtTheSameSizeDoesNotReadTheMapAgain) {
  Load();
  const int loads = mimic->LCD().MapLoads();
  mimic->LCD().SetSegmentsHex("F");
  mimic->PaintLCD();
  mimic->PaintLCD();
  // Two paints at the same size leave the map-read count unchanged.
  EXPECT_EQ(mimic->LCD().MapLoads(), loads);
}

// Records the region of every paint the mimic receives.
class PaintRecorder : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted.push_back(static_cast<QPaintEvent*>(event)->region());
    // Returning false lets the paint go on to the widget.
    return false;
  }
  std::vector<QRegion> painted;
};

TEST_F(Fixture, APaintShowsAtOnceOnlyTheSegmentsThatChanged) {
  mimic->show();
  Load();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(mimic.get()));
  // An all-unlit state is set and painted first, so the recorder starts from a known screen.
  mimic->LCD().SetSegmentsHex("0");
  mimic->PaintLCD();
  QCoreApplication::processEvents();
  PaintRecorder recorder;
  mimic->installEventFilter(&recorder);

  // Sending the same state again changes no segment and must cause no paint.
  mimic->LCD().SetSegmentsHex("0");
  mimic->PaintLCD();
  EXPECT_TRUE(recorder.painted.empty()) << "no segment changed";

  mimic->LCD().SetSegmentsHex("4");
  mimic->PaintLCD();
  ASSERT_EQ(recorder.painted.size(), 1u) << "painted within the call";
  // "4" changes only segment 1. It is painted inside PaintLCD, and only over that segment's 4 by 4
  // rectangle at (8, 2).
  EXPECT_EQ(recorder.painted[0], QRegion(8, 2, 4, 4)) << "segment 1 alone";
  mimic->removeEventFilter(&recorder);
}

// Counts the update requests that reach a window: each one paints and flushes
// whatever of the window waits to be painted.
class UpdateRequestCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest) ++requests;
    // Returning false lets the request go on to the window.
    return false;
  }
  int requests = 0;
};

// Another control of the window (the status bar's reply) changed just before the
// display: one paint within the call shows both and none follows; a display that
// changed nothing leaves the other control's paint where it was.
TEST_F(Fixture, APaintTakesAlongTheWindowsOtherWaitingPaintAndLeavesNoneBehind) {
  Load();
  QWidget window;
  QWidget other(&window);
  other.setGeometry(kW, 0, 10, kH);
  mimic->setParent(&window);
  // setParent makes the window the mimic's owner, and the window deletes its children when it goes
  // out of scope. Releasing the pointer stops the fixture from deleting the mimic a second time.
  TVoxMimicDisp& shown = *mimic.release();
  shown.show();
  window.resize(kW + 10, kH);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  shown.LCD().SetSegmentsHex("0");
  shown.PaintLCD();
  QCoreApplication::processEvents();

  const struct {
    const char* segments;
    std::size_t paintsWithin;
  } cases[] = {{"4", 1}, {"4", 0}, {"8", 1}};
  for (const auto& c : cases) {
    PaintRecorder otherPaints;
    other.installEventFilter(&otherPaints);
    UpdateRequestCounter counter;
    window.installEventFilter(&counter);
    other.update();
    shown.LCD().SetSegmentsHex(c.segments);
    shown.PaintLCD();
    EXPECT_EQ(otherPaints.painted.size(), c.paintsWithin) << c.segments;
    QCoreApplication::processEvents();
    EXPECT_EQ(otherPaints.painted.size(), 1u) << c.segments;
    EXPECT_EQ(counter.requests, 1) << c.segments;
    window.removeEventFilter(&counter);
    other.removeEventFilter(&otherPaints);
  }
}

}  // namespace
