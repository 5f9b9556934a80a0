#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "LinkFixture.h"

namespace orvexa::testing {

// A link opened on a virtual box with one powered chip at kAddress, on a
// virtual clock, with the settings file in a fresh temporary folder.
class ChipFixture : public LinkFixture {
 protected:
  static constexpr std::uint8_t kAddress = 5;

  void SetUp() override {
    box_ = &driver_.AddBox("ORX001");
    chip_ = &box_->AddChip(kAddress);
    box_->SetSupply(true);
    ASSERT_TRUE(Connect());
    state_.ChipAddress = kAddress;
    box_->ClearRecord();
  }

  // The commands sent since the last ClearRecord, one text each: "R48" a
  // register read, "W48=0305" a register write (value in hex), "V" the
  // outputs, "A" all registers, "?" anything else.
  std::vector<std::string> Sent() const {
    std::vector<std::string> texts;
    for (const sim::WireCommand& command : box_->CommandLog()) {
      const std::vector<std::uint8_t>& r = command.request;
      if (r.size() >= 3 && r[0] == 'Y' && (r[1] & 1) != 0) {
        texts.push_back(std::string("R").append(std::to_string(r[2])));
      } else if (r.size() >= 5 && r[0] == 'Y') {
        texts.push_back(std::string("W")
                            .append(std::to_string(r[2]))
                            .append("=")
                            .append(Hex(r[3]))
                            .append(Hex(r[4])));
      } else if (!r.empty() && r[0] == 'V') {
        texts.push_back("V");
      } else if (!r.empty() && r[0] == 'W') {
        texts.push_back("A");
      } else {
        texts.push_back("?");
      }
    }
    return texts;
  }

  static std::string Hex(std::uint8_t byte) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[byte >> 4], kDigits[byte & 0xF]};
  }

  // The next `count` replies to register reads and writes ('Y') get lost.
  void DropRegisterReplies(int count) {
    box_->Faults().replyFault = sim::ReplyFault::Drop;
    box_->Faults().replyFaultCommand = 'Y';
    box_->Faults().replyFaultCount = count;
  }

  sim::VirtualBox* box_ = nullptr;
  sim::VirtualChip* chip_ = nullptr;
};

}  // namespace orvexa::testing
