#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

#include <stdexcept>
#include <string>
#include <vector>

#include "bench/VirtualBench.h"
#include "platform/VirtualClock.h"
#include "sim/SimDriver.h"

namespace orvexa::bench::testing {

// The bench shown on a driver with one box whose bus holds one chip at
// address 5, all on the virtual clock. Its timer is left alone: tests refresh
// the bench themselves.
class BenchFixture : public ::testing::Test {
 public:
  static constexpr std::uint8_t kChipAddress = 5;

  BenchFixture() {
    bench_.show();
    if (!QTest::qWaitForWindowExposed(&bench_)) {
      throw std::runtime_error("the bench was never shown");
    }
  }

  template <typename Widget>
  Widget* Control(const char* name) {
    auto* widget = bench_.findChild<Widget*>(name);
    if (widget == nullptr) {
      throw std::logic_error(std::string("the bench has no control ") + name);
    }
    return widget;
  }

  // A click on the button's left end, where a check box has its indicator,
  // delivered to the window as the window system delivers it, so that what
  // would stop a user's click (a modal box) stops this one too.
  void Click(const char* name) {
    auto* button = Control<QAbstractButton>(name);
    const QPoint at = button->mapTo(&bench_, QPoint(8, button->height() / 2));
    QTest::mouseClick(bench_.windowHandle(), Qt::LeftButton, {}, at);
  }

  // Picks an item with the keyboard, as a user does without opening the list.
  void Pick(const char* name, int index) {
    auto* box = Control<QComboBox>(name);
    QTest::keyClick(box, Qt::Key_Home);
    for (int step = 0; step < index; ++step) {
      QTest::keyClick(box, Qt::Key_Down);
    }
  }

  QString RegisterCell(int reg) {
    return Control<QTableWidget>("registerTable")->item(reg / 8, reg % 8)->text();
  }

  QStringList WireLines() {
    return Control<QPlainTextEdit>("wireText")->toPlainText().split('\n', Qt::SkipEmptyParts);
  }

  // Sends a command to the box as the program would and lets its reply come.
  void SendToBox(const std::vector<std::uint8_t>& bytes) {
    box_.Receive(bytes.data(), bytes.size());
    clock_.AdvanceMs(box_.ReplyLatencyMs());
    std::vector<std::uint8_t> reply(box_.Available());
    box_.Take(reply.data(), reply.size());
  }

  platform::VirtualClock clock_;
  sim::SimDriver driver_{clock_};
  sim::VirtualBox& box_ = driver_.AddBox("OX-TEST-0001");
  sim::VirtualChip& chip_ = box_.AddChip(kChipAddress);
  VirtualBench bench_{driver_};
};

}  // namespace orvexa::bench::testing
