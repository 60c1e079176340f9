/*
 * Tests the port picker. TComSelectForm lists the given device paths in their order, leaving out
 * one that does not exist but keeping one another TSerComPort holds open, and selects the first. A
 * TSerComPort opened with no device shows that dialog, here answered by TScriptedPrompter. An
 * empty choice throws ENoPortSelected, and a chosen path is opened and becomes the port's device
 * name.
 */
#include <gtest/gtest.h>

#include <QComboBox>

#include "tests/serial/fixture/fake_device.h"
#include "tests/serial/fixture/pty_pair.h"
#include "serial/component/ComSelectForm.h"
#include "serial/component/SerComPort.h"
#include "serial/core/SerExceptions.h"
#include "tests/support/scripted_prompter.h"

TEST(TComSelectForm, OffersFreePortsAndPortsInUseButNotMissingOnes) {
  TScriptedPrompter prompter;
  TPtyPair free, held;
  TSerComPort holder;
  holder.SetDeviceName(held.SlavePath());
  holder.SetOpen(true);
  const QString missing = QStringLiteral("/dev/no-such-serial-port");
  TComSelectForm form({QString::fromStdString(free.SlavePath()), missing, QString::fromStdString(held.SlavePath())});
  auto* list = form.findChild<QComboBox*>(QStringLiteral("PortsComboBox"));
  ASSERT_NE(list, nullptr);
  // The missing path is dropped, so two of the three given paths remain, the held one included.
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->itemText(0).toStdString(), free.SlavePath());
  EXPECT_EQ(list->itemText(1).toStdString(), held.SlavePath());
  EXPECT_EQ(form.SelectedDevice(), free.SlavePath());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Select Port"));
}

TEST(TComSelectForm, ThePortChosenThereIsOpenedAndAnEmptyChoiceIsRefused) {
  TScriptedPrompter prompter;
  auto device = std::make_shared<TFakeDeviceState>();
  TSerComPort port;
  port.SetDeviceFactory([&] { return std::make_unique<TFakeDevice>(device); });
  prompter.AnswerDialog([](QDialog& dialog) {
    auto* list = dialog.findChild<QComboBox*>(QStringLiteral("PortsComboBox"));
    list->clear();
    return static_cast<int>(mrOk);
  });
  // OK with a cleared list leaves nothing chosen, so SetOpen throws.
  EXPECT_THROW(port.SetOpen(true), ENoPortSelected);

  TPtyPair pty;
  prompter.AnswerDialog([&](QDialog& dialog) {
    auto* list = dialog.findChild<QComboBox*>(QStringLiteral("PortsComboBox"));
    list->clear();
    list->addItem(QString::fromStdString(pty.SlavePath()));
    list->setCurrentIndex(0);
    return static_cast<int>(mrOk);
  });
  port.SetOpen(true);
  EXPECT_TRUE(port.Open());
  EXPECT_EQ(port.DeviceName(), pty.SlavePath());
}
