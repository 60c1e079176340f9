#pragma once
// The W840's absolute mV/V calibration dialog: the indicator's value offered with
// four decimals under a prompt, for the technician to confirm or change. OK takes
// only a plain decimal within -3.0000..3.0000 mV/V, rounded to four decimals; any
// other text, or a value out of range, the dialog refuses and stays open. Made once at start-up and reused.
#include <QDialog>
#include <cstdint>
#include <memory>
#include <optional>

namespace Ui {
class TFrmAbsCal;
}

class TFrmAbsCal : public QDialog {
  Q_OBJECT
 public:
  // 3.0000 mV/V in the indicator's 1/10000 mV/V.
  static constexpr int32_t kLimit = 30000;

  explicit TFrmAbsCal(QWidget* parent = nullptr);
  ~TFrmAbsCal() override;

  // The viewer's decimal character; set before showing.
  QChar DecimalChar = QLatin1Char('.');
  // The prompt, and the value (x 10000) the field offers.
  void SetValue(const QString& prompt, int32_t value);
  // The field's value (x 10000), as OK left it.
  int32_t Value() const;

  void BtnOkClick();
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Brings the field to four decimals; true when its value is in range, else the
  // error box, and the field takes the focus again.
  bool EdtAbsMVExit();
  // The text's value (x 10000), or nothing when it is no plain decimal.
  std::optional<int32_t> Typed(const QString& text) const;
  // The text with four decimals; text that is no number stays as it is.
  QString Normalised(const QString& text) const;

  std::unique_ptr<Ui::TFrmAbsCal> ui_;
};

// The one instance, made at start-up by the W840 viewer, or nullptr.
extern TFrmAbsCal* FrmAbsCal;
