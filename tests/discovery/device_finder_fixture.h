#pragma once
// The device finder opened by a test in a network namespace of its own, so that the
// fixed discovery port is the test's alone, with the seams it looks through faked.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "discovery/NetDevices.h"
#include "tests/support/discovery_fakes.h"
#include "tests/support/private_network.h"
#include "tests/support/scripted_prompter.h"
#include "tools/sim/sim_indicator.h"
#include "tools/sim/sim_server.h"

inline constexpr int kWaitMs = 10000;
inline const QString kLoopbackItem = QStringLiteral("127.0.0.1 / 127.255.255.255");

class DeviceFinderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(net.Active()) << net.Error().toStdString(); }
  void TearDown() override { EXPECT_TRUE(prompter.AllAnswersUsed()); }

  TfrmNetworkDevices& Open() {
    finder = std::make_unique<TfrmNetworkDevices>();
    finder->show();
    return *finder;
  }
  template <class T>
  T& Control(const char* name) {
    T* control = finder->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return *control;
  }
  QTableWidget& Grid() { return Control<QTableWidget>("StringGridNetDevices"); }
  bool Enabled(const char* button) { return Control<QPushButton>(button).isEnabled(); }
  // Types the address box's text as a person does, then presses Find Devices.
  void Find(const QString& text) {
    QLineEdit& edit = *Control<QComboBox>("CBInterfaces").lineEdit();
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, text);
    QTest::mouseClick(&Control<QPushButton>("BtnFind"), Qt::LeftButton);
  }
  bool WaitForRows(int rows) { return QTest::qWaitFor([&] { return Grid().rowCount() >= rows; }, kWaitMs); }
  void ClickRow(int row) {
    QTableWidget& grid = Grid();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(grid.item(row, 0)).center());
  }
  QStringList RowText(int row) {
    QStringList cells;
    for (int c = 0; c < Grid().columnCount(); ++c) cells << (Grid().item(row, c) ? Grid().item(row, c)->text() : "-");
    return cells;
  }
  // One indicator answering the probe on a loopback address; returns its TCP port.
  uint16_t StartIndicator(sim::TSimServer& server, const char* address = "127.0.0.1") {
    server.ListenDiscovery(TfrmNetworkDevices::kDiscoveryPort, address);
    return server.ListenTcp(0);
  }

  TPrivateNetwork net;  // first, so that every socket below is made inside it
  TScriptedPrompter prompter;
  TFakeInterfaces interfaces;
  TFakeResolver resolver;
  TRecordingOpener opener;
  sim::TSimIndicator indicator{sim::Model::W830};
  sim::TSimServer server{indicator};
  std::unique_ptr<TfrmNetworkDevices> finder;
};
