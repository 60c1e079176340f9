// The generated front panels as the programs show them: each model's pictures and
// maps, read from beside the programs, lit by the same segment strings that the
// simulated indicator sends.
//
// With MIMIC_SNAPSHOT_DIR set, the rendered Display pages are also written there
// as PNG pictures (one showing a weight, one with a key held down).
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <cmath>
#include <memory>

#include "mimic/indexpixels.h"
#include "mimic/voxMimicDisp.h"
#include "tests/support/scripted_prompter.h"
#include "tools/panel/segments.h"

namespace {

// One generated panel: the layout used to build segment strings, the LCD rectangle in thousandths
// of the control, the number of keys expected in the key map, and the number of segments that full
// eights and all annunciators light.
struct Model {
  const char* program;
  const panel::Layout* layout;
  QRect lcdPerMille;
  int keys;
  int drawnSegments;  // bars and points of six characters, and the annunciators
};
void PrintTo(const Model& m, std::ostream* os) { *os << m.program; }

// The W830 draws eleven pieces per character and gives its LCD the whole control. The W840 draws
// eight pieces and puts its LCD at 100, 90 thousandths, 650 wide and 360 high.
const Model kModels[] = {
    {"W830_830", &panel::kW830, QRect(0, 0, 1000, 1000), 6, 6 * 11 + panel::kAnnCount},
    {"W840Viewer", &panel::kW840, QRect(100, 90, 650, 360), 5, 6 * 8 + panel::kAnnCount},
};

// VIEWER_PANEL_DIR is a macro set at build time and pasted next to the literal. Each file name is
// the program's name plus a suffix, such as "W830_830lcd.VB2".
QString BinDir() { return QStringLiteral(VIEWER_PANEL_DIR "/"); }

// The Display page's mimic as the main window sets it up, at the given size.
std::unique_ptr<TVoxMimicDisp> DisplayMimic(const Model& m, QSize size, const QString& picture) {
  auto mimic = std::make_unique<TVoxMimicDisp>();
  mimic->resize(size);
  mimic->LCD().OnColor = 0x0000FFD0;
  mimic->SetLCDLeft(m.lcdPerMille.left());
  mimic->SetLCDTop(m.lcdPerMille.top());
  mimic->SetLCDWidth(m.lcdPerMille.width());
  mimic->SetLCDHeight(m.lcdPerMille.height());
  mimic->SetBackgroundFile(BinDir() + m.program + picture);
  mimic->SetLCDFile(BinDir() + m.program + "lcd.VB2");
  mimic->SetKeyFile(BinDir() + m.program + "key.VB2");
  // Reload is called last, once the size, the rectangle and all three file names are set.
  mimic->Reload();
  return mimic;
}

// Every segment that "8.8.8.8.8.8." and all annunciators light.
std::vector<int> AllDrawnSegments(const panel::Layout& layout) {
  // Setting the low kAnnCount bits lights every annunciator. The string is hex, one digit per four
  // segments, most significant bit first. Segment s is therefore bit 3 - s % 4 of digit s / 4:
  // segment 5 is bit 2 of the second digit.
  const std::string lit = panel::SegmentString(layout, "8.8.8.8.8.8.", (1u << panel::kAnnCount) - 1);
  std::vector<int> out;
  for (int s = 0; s < layout.segments; ++s) {
    const int digit = std::stoi(lit.substr(static_cast<std::size_t>(s / 4), 1), nullptr, 16);
    if ((digit >> (3 - s % 4)) & 1) out.push_back(s);
  }
  return out;
}

bool Unlit(QRgb c) {
  // The glass and its faint unlit segments are dark green-grey.
  return qRed(c) < 0x50 && qGreen(c) < 0x60 && qBlue(c) < 0x50;
}

class PanelAssets : public ::testing::TestWithParam<Model> {
 protected:
  TScriptedPrompter prompter;
};

TEST_P(PanelAssets, MapsHoldTheModelsSegmentsAndKeys) {
  const Model& m = GetParam();
  auto mimic = DisplayMimic(m, QSize(1000, 465), "panel.BMP");
  ASSERT_TRUE(mimic->LCDActive());
  ASSERT_TRUE(mimic->Buttons().Active());
  EXPECT_EQ(mimic->LCD().SegmentCount(), m.layout->segments);
  EXPECT_EQ(mimic->Buttons().KeyCount(), m.keys);
}

TEST_P(PanelAssets, EverySegmentTheIndicatorLightsLiesOnItsPictureOfTheGlass) {
  const Model& m = GetParam();
  auto mimic = DisplayMimic(m, QSize(1000, 465), "panel.BMP");
  ASSERT_TRUE(mimic->LCDActive());
  TIndexPixels pixels;
  // The runs are built from the LCD map itself, so they give the control pixels where each segment
  // is drawn.
  pixels.Build(mimic->LCD().Map);
  const QImage& under = mimic->LCD().Background;
  const std::vector<int> drawn = AllDrawnSegments(*m.layout);
  EXPECT_EQ(drawn.size(), static_cast<std::size_t>(m.drawnSegments));
  for (const int s : drawn) {
    std::size_t own = 0;
    std::size_t onGlass = 0;
    for (const TPixelRun& run : pixels.Runs(s)) {
      own += static_cast<std::size_t>(run.length);
      for (int x = run.x; x < run.x + run.length; ++x) onGlass += Unlit(under.pixel(x, run.y));
    }
    // A segment needs more than 20 pixels of its own. Below that, the fraction checked next says
    // little.
    ASSERT_GT(own, 20u) << "segment " << s << " has (almost) no pixels";
    // More than nine tenths of the segment's pixels must lie on dark glass. Comparing onGlass * 10
    // with own * 9 keeps the check in integers.
    EXPECT_GT(onGlass * 10, own * 9) << "segment " << s << " is drawn off the glass";
  }
}

TEST_P(PanelAssets, KeysRunLeftToRightInIndexOrder) {
  const Model& m = GetParam();
  auto mimic = DisplayMimic(m, QSize(1000, 465), "panel.BMP");
  TIndexPixels pixels;
  pixels.Build(mimic->Buttons().KeyMap);
  double lastCentre = -1;
  for (int k = 0; k < m.keys; ++k) {
    const auto own = pixels.Runs(k);
    ASSERT_FALSE(own.empty()) << "key " << k;
    double sum = 0;
    double count = 0;
    for (const TPixelRun& run : own) {
      // A run starting at x with length n has its middle at x + (n - 1) / 2. Weighting that middle
      // by n gives the mean column of all of the key's pixels: a run at x = 10 of length 5 adds 5
      // * 12.
      sum += run.length * (run.x + (run.length - 1) / 2.0);
      count += run.length;
    }
    const double centre = sum / count;
    // Centres must rise strictly. Starting lastCentre at -1 lets key 0 pass at any column.
    EXPECT_GT(centre, lastCentre) << "key " << k;
    lastCentre = centre;
  }
}

TEST_P(PanelAssets, WeightShowsLitAndAHeldKeyShowsHighlighted) {
  const Model& m = GetParam();
  auto mimic = DisplayMimic(m, QSize(1000, 465), "panel.JPG");
  ASSERT_TRUE(mimic->LCDActive());
  mimic->show();
  // The indicator's string for "12.345" with the kg and gross annunciators lit.
  mimic->LCD().SetSegmentsHex(panel::SegmentString(*m.layout, "12.345", 1u << panel::kAnnKg | 1u << panel::kAnnGross));
  mimic->PaintLCD();
  // The grab is converted to RGB32 so that its raw bits can be compared, as QRgb values, with the
  // lit colour.
  const QImage weight = mimic->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb lit = qRgb(0xD0, 0xFF, 0x00);
  EXPECT_GT(std::count(reinterpret_cast<const QRgb*>(weight.constBits()),
                       reinterpret_cast<const QRgb*>(weight.constBits()) + weight.width() * weight.height(), lit),
            2000);

  TIndexPixels keys;
  keys.Build(mimic->Buttons().KeyMap);
  // The middle run of key 0, and the middle pixel of that run, give a point inside the key.
  const TPixelRun middle = keys.Runs(0)[keys.Runs(0).size() / 2];
  const QPoint p(middle.x + middle.length / 2, middle.y);
  QTest::mousePress(mimic.get(), Qt::LeftButton, {}, p);
  const QImage held = mimic->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // A held key shows each pixel XORed with 0x444444, which flips the same bits in every channel.
  EXPECT_EQ(held.pixel(p), weight.pixel(p) ^ 0x444444u);

  const QByteArray snapshots = qgetenv("MIMIC_SNAPSHOT_DIR");
  if (!snapshots.isEmpty()) {
    // The snapshot folder is created when missing, and both pictures are named after the program.
    const QString dir = QString::fromLocal8Bit(snapshots) + QLatin1Char('/');
    QDir().mkpath(dir);
    EXPECT_TRUE(weight.save(dir + m.program + "-display.png"));
    EXPECT_TRUE(held.save(dir + m.program + "-key-held.png"));
  }
  QTest::mouseRelease(mimic.get(), Qt::LeftButton, {}, p);
}

INSTANTIATE_TEST_SUITE_P(Models, PanelAssets, ::testing::ValuesIn(kModels));

}  // namespace
