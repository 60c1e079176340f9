// Backing up the indicator's calibration blocks into a file and restoring them
// from one. A backup writes its file only when every block was read; a restore
// sends only a file that holds every block, and one that stops partway says which
// blocks reached the indicator.
#include <QRegularExpression>
#include <stdexcept>

#include "mainwindow/calibration/calibrationsteps.h"
#include "platform/inifile.h"
#include "platform/prompter.h"

namespace {

const QString kCalFileFilter = QStringLiteral("Calibration files (*.cal);;All files (*.*)");

bool NamesModel(const QString& product, const QString& model) {
  return product.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(model))));
}

// What a restore that stopped at block n left the indicator holding.
QString BlocksBefore(int n, bool refused) {
  if (n == 0 && refused) return QStringLiteral("No block reached the indicator; its calibration is as it was.");
  if (n == 0)
    return QStringLiteral("No block is known to have reached the indicator; its calibration may now be partly "
                          "restored.");
  const QString blocks = n == 1   ? QStringLiteral("Block 0")
                         : n == 2 ? QStringLiteral("Blocks 0 and 1")
                                  : QStringLiteral("Blocks 0 to %1").arg(n - 1);
  return blocks + QStringLiteral(" reached the indicator; its calibration is now partly restored.");
}

}  // namespace

TCalIdentity TCalibrationSteps::Identity() const {
  TCalIdentity identity = host_.IndicatorIdentity();
  ViewerVersion(identity.viewerVersion, identity.viewerProduct);
  return identity;
}

std::vector<TCalBlock> TCalibrationSteps::ReadCalData(const QString& fileName) {
  std::vector<TCalBlock> blocks;
  TReplyContext& context = host_.ReplyContext();
  for (int i = 0; i < kCalBlocks; ++i) {
    context.calData.clear();
    // The reply echoes its block's number: a reply of another block is never filed under this one.
    const std::optional<TMiss> miss = Try("BCA?" + std::to_string(i) + ";", host_.ReplyTimeout(), CalDataReply,
                                          std::to_string(i) + ",");
    if (!miss && context.calData.size() > 1) {
      blocks.push_back({i, context.calData});
      continue;
    }
    const QString why = !miss                         ? QStringLiteral("the indicator sent no data for block %1")
                        : *miss == TMiss::kRefused  ? QStringLiteral("the indicator refused to send block %1")
                        : *miss == TMiss::kLinkLost ? QStringLiteral("the connection was lost at block %1")
                                                    : QStringLiteral("the indicator did not answer for block %1");
    const QString message =
        QStringLiteral("Backing up the calibration failed: %1. Nothing was written to %2.").arg(why.arg(i), fileName);
    // One box says both what went and that the file is as it was.
    const QString loss = miss == TMiss::kLinkLost ? host_.TakeLinkLoss() : QString();
    Tell(loss.isEmpty() ? message : loss + QLatin1Char(' ') + message);
  }
  return blocks;
}

void TCalibrationSteps::SaveCalFile(const QString& fileName) {
  // The header names the indicator the backup began with.
  const TCalIdentity identity = Identity();
  const std::vector<TCalBlock> blocks = ReadCalData(fileName);
  TMemIniFile ini(fileName);
  FillCalBackup(ini, identity, blocks);
  if (!ini.UpdateFile())
    Fail(QStringLiteral("Calibration file %1 cannot be written (%2).").arg(fileName, ini.LastError()));
}

void TCalibrationSteps::WriteCalData(const TCalBackup& backup) {
  for (int i = 0; i < kCalBlocks; ++i) {
    const std::string& value = backup.values[static_cast<std::size_t>(i)];
    const std::optional<TMiss> miss = Try("BCA" + value + ";", host_.ReplyTimeout(), SetReply);
    if (!miss) continue;
    // The blocks sent so far are the indicator's now: it holds a mixture of two calibrations.
    const QString why = *miss == TMiss::kRefused ? QStringLiteral("the indicator refused it")
                        : *miss == TMiss::kLinkLost
                            ? QStringLiteral("the connection was lost, and the indicator may hold it")
                            : QStringLiteral("the indicator did not answer, and may hold it");
    const QString message = QStringLiteral("Restoring the calibration stopped at block %1: %2. %3")
                                .arg(i)
                                .arg(why, BlocksBefore(i, *miss == TMiss::kRefused));
    if (*miss == TMiss::kLinkLost) {
      // One box says both what went and what the indicator holds now.
      const QString loss = host_.TakeLinkLoss();
      Tell(loss.isEmpty() ? message : loss + QLatin1Char(' ') + message);
    }
    FailAfterAction(message, TReRead::kCalibration);
  }
  AskSaveCalibration();
}

void TCalibrationSteps::RequireOwnModel(const TCalBackup& backup, const QString& fileName) const {
  const QString& product = backup.identity.viewerProduct;
  QString ownProduct, version;
  ViewerVersion(version, ownProduct);
  if (product == ownProduct || NamesModel(product, dialect_.modelName)) return;
  if (NamesModel(product, dialect_.otherModelName))
    Fail(QStringLiteral("\"%1\" holds the calibration of a %2 indicator, not of a %3: nothing was sent.")
             .arg(fileName, dialect_.otherModelName, dialect_.modelName));
  Fail(QStringLiteral("\"%1\" holds no %2 calibration: nothing was sent.").arg(fileName, dialect_.modelName));
}

bool TCalibrationSteps::LoadCalFile(const QString& fileName) {
  const TMemIniFile ini(fileName);
  if (!ini.LoadError().isEmpty())
    Fail(QStringLiteral("Calibration file %1 cannot be read (%2).").arg(fileName, ini.LoadError()));
  const TCalBackup backup = ReadCalBackup(ini);
  RequireOwnModel(backup, fileName);
  // A file known to be incomplete would leave the indicator partly restored: it is
  // refused before anything is sent. A block goes on the wire as it stands, and
  // one in the backup's form carries no command end or frame mark.
  if (const QString fault = IncompleteBackup(backup); !fault.isEmpty())
    Fail(QStringLiteral("Calibration file %1 cannot be restored: %2. Nothing was sent.").arg(fileName, fault));
  for (const QString& question : RestoreQuestions(backup, Identity(), dialect_.serialNumberQuestion))
    if (Prompter().MessageDlg(question, TMsgDlgType::mtWarning, mbYes | mbNo) != mrYes) return false;
  WriteCalData(backup);
  return true;
}

void TCalibrationSteps::btnBackupCalClick() {
  RunStep([this] {
    RequireLink();
    const QString fileName = Prompter().SaveFileName(
        host_.DialogParent(), QStringLiteral("Select filename for calibration data"), kCalFileFilter,
        QStringLiteral("cal"));
    if (!fileName.isEmpty()) SaveCalFile(fileName);
    return false;
  });
}

void TCalibrationSteps::btnRestoreCalClick() {
  RunStep([this] {
    RequireLink();
    const QString fileName = Prompter().OpenFileName(
        host_.DialogParent(), QStringLiteral("Select filename containing calibration data"), kCalFileFilter);
    return !fileName.isEmpty() && LoadCalFile(fileName);
  });
}
