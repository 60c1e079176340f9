#pragma once
// The "Chart Setup" dialog: the time and weight ranges of the Log page's chart and
// its comment, with range checks on leaving each field and order checks on OK.
// Numbers are typed with the viewer's decimal character (a "." is read as one too);
// text that is no number is refused at its field, and the comment takes only what
// the log file keeps.
// Made once at start-up and reused.
#include <QDialog>
#include <array>
#include <memory>
#include <optional>

class QLineEdit;
class TChartModel;
namespace Ui {
class TFrmChartSetup;
}

class TFrmChartSetup : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmChartSetup(QWidget* parent = nullptr);
  ~TFrmChartSetup() override;

  // Weight decimals 0..5 and the decimal character; set before showing.
  int DecimalPlaces = 0;
  QChar DecimalChar = QLatin1Char('.');
  // The chart the Auto button reads; not owned.
  const TChartModel* Chart = nullptr;

  // Fills the fields as "%f" texts (two decimals), the unit labels and the comment.
  void SetValues(double start, double end, double minWeight, double maxWeight, const QString& units,
                 const QString& comment);
  // The fields read back as numbers, and the comment.
  double StartTime() const;
  double EndTime() const;
  double MinWeight() const;
  double MaxWeight() const;
  QString Comment() const;

  void BtnAutoClick();
  void BtnOkClick();
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool IsTimeField(const QObject* edit) const;
  std::array<QLineEdit*, 4> NumberFields() const;
  int Decimals(const QLineEdit* edit) const;
  // A field's number; 0 when it holds none (OK refuses that).
  double Number(const QLineEdit* edit) const;
  // Brings the field to its number of decimals; with check, refuses text that is no
  // number and warns of a value out of its range.
  void Normalise(QLineEdit* edit, bool check);
  void WarnOfRange(const QLineEdit* edit);
  // Text that is no number: the field's range told, and the focus back on it.
  void Refuse(QLineEdit* edit);
  QString Fixed(double value) const;

  std::unique_ptr<Ui::TFrmChartSetup> ui_;
  bool refusing_ = false;
};

// The one instance, made at start-up, or nullptr.
extern TFrmChartSetup* FrmChartSetup;

// A number as the chart set-up's fields hold it: blanks around it, one sign in
// front, digits and one decimal mark ("." or decimalChar); nothing for other text.
std::optional<double> ReadChartNumber(const QString& text, QChar decimalChar);
