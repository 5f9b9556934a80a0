#pragma once

#include <ostream>

#include "platform/UserDialogs.h"

namespace orvexa::cli {

// The link's messages on a stream (stderr), one line each, as
// "orvexa-cli: text". Nobody is asked anything: questions are answered No
// and file dialogs cancelled.
class StreamDialogs final : public platform::UserDialogs {
 public:
  explicit StreamDialogs(std::ostream& stream) : stream_(stream) {}

  void ShowMessage(const platform::UserMessage& message) override;
  std::optional<std::string> AskSaveFileName(const platform::FileDialogOptions& options) override;
  std::optional<std::string> AskOpenFileName(const platform::FileDialogOptions& options) override;

 private:
  std::ostream& stream_;
};

}  // namespace orvexa::cli
