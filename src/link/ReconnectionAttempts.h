#pragma once

#include <optional>
#include <string>
#include <vector>

#include "link/InterfaceLink.h"
#include "platform/UserDialogs.h"

namespace orvexa::link {

// The attempts to open an interface box that are made again and again while
// none is open (the poll cycle makes one every 50 ms). Each attempt refreshes
// the device list and connects exactly as the link does, with the link's
// messages, except that a message the previous failed attempt also gave,
// with the same device list, is not shown again. So a box that cannot be
// opened is reported once instead of in a new box every 50 ms, while the
// attempts go on. After an attempt that opened a box, or once the device
// list differs, everything is shown again.
class ReconnectionAttempts final : private platform::UserDialogs {
 public:
  // One attempt; true when a box is open afterwards.
  bool Attempt(InterfaceLink& link);

 private:
  void ShowMessage(const platform::UserMessage& message) override;
  std::optional<std::string> AskSaveFileName(const platform::FileDialogOptions& options) override;
  std::optional<std::string> AskOpenFileName(const platform::FileDialogOptions& options) override;

  // Set while an attempt runs.
  InterfaceLink* link_ = nullptr;
  // What the current attempt reported, shown or not.
  std::vector<platform::UserMessage> reported_;
  // What the previous attempt reported, and the device list it ended with;
  // nothing after an attempt that opened a box.
  std::vector<platform::UserMessage> previousReported_;
  std::optional<std::string> previousDevices_;
};

}  // namespace orvexa::link
