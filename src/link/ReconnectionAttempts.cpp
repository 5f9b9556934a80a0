#include "link/ReconnectionAttempts.h"

#include <algorithm>

#include "link/DeviceText.h"

namespace orvexa::link {

namespace {

// The device list as far as it tells one situation from another. The handles
// are left out: an attempt itself changes them.
std::string DeviceListKey(const SharedState& state) {
  std::string key;
  for (const FT_Device_Info_Node& node : state.DeviceInfoList) {
    key += std::to_string(node.Flags) + ' ' + std::to_string(node.DeviceType) + ' ' +
           std::to_string(node.ID) + ' ' + std::to_string(node.LocID) + ' ' +
           FieldText(node.SerialNumber) + '\n' + FieldText(node.Description) + '\n';
  }
  return key;
}

}  // namespace

bool ReconnectionAttempts::Attempt(InterfaceLink& link) {
  link_ = &link;
  reported_.clear();
  InterfaceLink reporting = link.ReportingTo(*this);
  reporting.ListDevices(false);
  reporting.ConnectInterface();
  link_ = nullptr;

  const SharedState& state = link.State();
  const bool opened = state.FTHandle != 0;
  if (opened) {
    previousReported_.clear();
    previousDevices_.reset();
  } else {
    previousReported_ = std::move(reported_);
    previousDevices_ = DeviceListKey(state);
  }
  reported_.clear();
  return opened;
}

void ReconnectionAttempts::ShowMessage(const platform::UserMessage& message) {
  if (link_ == nullptr) {
    return;
  }
  reported_.push_back(message);
  // The n-th report of a message in this attempt repeats the previous attempt
  // when that one gave it at least n times, with the device list unchanged.
  // A failed refresh of the list reports before the list changes, so it is
  // judged by the list the previous attempt ended with.
  const auto timesNow = std::count(reported_.begin(), reported_.end(), message);
  const auto timesBefore = std::count(previousReported_.begin(), previousReported_.end(), message);
  const bool repeated =
      timesNow <= timesBefore && previousDevices_ == DeviceListKey(link_->State());
  if (!repeated) {
    link_->Dialogs().ShowMessage(message);
  }
}

std::optional<std::string> ReconnectionAttempts::AskSaveFileName(
    const platform::FileDialogOptions& options) {
  return link_ != nullptr ? link_->Dialogs().AskSaveFileName(options) : std::nullopt;
}

std::optional<std::string> ReconnectionAttempts::AskOpenFileName(
    const platform::FileDialogOptions& options) {
  return link_ != nullptr ? link_->Dialogs().AskOpenFileName(options) : std::nullopt;
}

}  // namespace orvexa::link
