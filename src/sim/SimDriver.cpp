// The device list, opening and closing, and the bookkeeping of calls.

#include <algorithm>
#include <string>

#include "sim/SimDriver.h"

namespace orvexa::sim {

namespace {

constexpr std::uint32_t kFlagOpened = 1;
constexpr std::uint32_t kDeviceType =
    5;  // the box's USB-serial chip, as the vendor's driver codes it
constexpr std::uint32_t kVendorProductId = 0x04036001;
constexpr std::uint32_t kFirstLocationId = 0x1011;

// Fills a fixed text field the way the vendor's list does: the text as far as
// it fits, then zeros only when room is left.
template <std::size_t N>
void CopyField(char (&field)[N], const std::vector<char>& text) {
  // A text of N characters or more leaves no closing zero, so readers of the field must go by its
  // width too.
  std::fill(field, field + N, '\0');
  std::copy_n(text.begin(), std::min(N, text.size()), field);
}

std::vector<char> AsField(const std::string& text) {
  return {text.begin(), text.end()};
}

// A fixed field read back as text: up to its first zero, at most its width.
std::string FieldText(const std::vector<char>& field, std::size_t width) {
  // The search is bounded by the width, so a field without a zero is read whole and no further.
  const auto end = field.begin() + static_cast<std::ptrdiff_t>(std::min(width, field.size()));
  return {field.begin(), std::find(field.begin(), end, '\0')};
}

}  // namespace

SimDriver::SimDriver(platform::Clock& clock) : clock_(clock) {}

VirtualBox& SimDriver::AddBox(const std::string& serialNumber, const std::string& description) {
  // Each box has its own heap allocation, so the returned reference and the box pointers kept in
  // open_, snapshot_ and rawStrings_ stay valid as boxes_ grows.
  boxes_.push_back(std::make_unique<VirtualBox>(clock_, serialNumber, description));
  return *boxes_.back();
}

VirtualBox* SimDriver::BoxBySerial(const std::string& serialNumber) {
  for (auto& box : boxes_) {
    if (box->SerialNumber() == serialNumber) {
      return box.get();
    }
  }
  return nullptr;
}

void SimDriver::SetRawStrings(VirtualBox& box, const std::vector<char>& serial,
                              const std::vector<char>& description) {
  // These strings replace the box's own in the device list and in the match made by OpenEx;
  // BoxBySerial still goes by the box's own serial number.
  rawStrings_[&box] = {serial, description};
}

void SimDriver::DenyAccess(const VirtualBox& box, bool denied) {
  if (denied) {
    accessDenied_.insert(&box);
  } else {
    accessDenied_.erase(&box);
  }
}

void SimDriver::ForceStatus(FtCall call, FT_STATUS status, int times) {
  // A count of 2 forces the next two calls, a negative count forces them until it is cleared or
  // replaced, and 0 forces none. A new setting for the same call replaces the old one.
  forced_[call] = Forcing{status, times};
}

void SimDriver::ClearForcedStatuses() {
  forced_.clear();
}

int SimDriver::CallCount(FtCall call) const {
  const auto it = callCounts_.find(call);
  return it == callCounts_.end() ? 0 : it->second;
}

// Also finds the box of a handle that has died through an unplug, because the entry stays in open_
// until Close removes it.
VirtualBox* SimDriver::BoxOfHandle(FT_HANDLE handle) {
  const auto it = open_.find(handle);
  return it == open_.end() ? nullptr : it->second.box;
}

const SimDriver::LinkSettings* SimDriver::SettingsOfHandle(FT_HANDLE handle) const {
  const auto it = open_.find(handle);
  return it == open_.end() ? nullptr : &it->second.settings;
}

FT_STATUS SimDriver::CreateDeviceInfoList(std::uint32_t* numDevices) {
  FT_STATUS status = FT_OK;
  // The forced status is looked at before the arguments and before any change, so a forced failure
  // leaves the previous snapshot_ in place.
  if (Forced(FtCall::CreateDeviceInfoList, &status)) {
    return status;
  }
  if (numDevices == nullptr) {
    return FT_INVALID_PARAMETER;
  }
  // GetDeviceInfoList reads only this snapshot, so a box added or plugged in later is not listed
  // until this call is made again.
  snapshot_.clear();
  for (auto& box : boxes_) {
    box->Available();  // lets an unplug that is due happen before the box is listed
    if (box->Plugged()) {
      snapshot_.push_back(ListedEntry{box.get(), ListedSerial(*box), ListedDescription(*box)});
    }
  }
  *numDevices = static_cast<std::uint32_t>(snapshot_.size());
  return FT_OK;
}

FT_STATUS SimDriver::GetDeviceInfoList(FT_Device_Info_Node* list, std::uint32_t* numDevices) {
  FT_STATUS status = FT_OK;
  if (Forced(FtCall::GetDeviceInfoList, &status)) {
    return status;
  }
  // A null list is accepted when the caller gives room for 0 entries; the call then succeeds and
  // reports 0.
  if (numDevices == nullptr || (list == nullptr && *numDevices > 0)) {
    return FT_INVALID_PARAMETER;
  }
  // The count is the caller's room on entry and the number written on return: room for 4 with 2
  // boxes listed gives 2.
  const std::size_t filled = std::min<std::size_t>(*numDevices, snapshot_.size());
  for (std::size_t i = 0; i < filled; ++i) {
    const ListedEntry& entry = snapshot_[i];
    FT_Device_Info_Node node;
    // Looked up now and not at the time of the snapshot, so a box opened since then is shown as
    // open.
    const FT_HANDLE handle = HandleOf(entry.box);
    node.Flags = handle != 0 ? kFlagOpened : 0;
    node.DeviceType = kDeviceType;
    node.ID = kVendorProductId;
    // The position in boxes_, not in the snapshot, sets the location: the third box added gets
    // 0x1013 even while the first is unplugged and not listed.
    const auto boxIndex = std::find_if(boxes_.begin(), boxes_.end(),
                                       [&entry](const auto& b) { return b.get() == entry.box; }) -
                          boxes_.begin();
    node.LocID = kFirstLocationId + static_cast<std::uint32_t>(boxIndex);
    CopyField(node.SerialNumber, entry.rawSerial);
    CopyField(node.Description, entry.rawDescription);
    node.DeviceHandle = handle;
    list[i] = node;
  }
  *numDevices = static_cast<std::uint32_t>(filled);
  return FT_OK;
}

FT_STATUS SimDriver::OpenEx(const char* serialNumber, std::uint32_t flags, FT_HANDLE* handle) {
  FT_STATUS status = FT_OK;
  if (Forced(FtCall::OpenEx, &status)) {
    return status;
  }
  if (serialNumber == nullptr || handle == nullptr || flags != FT_OPEN_BY_SERIAL_NUMBER) {
    return FT_INVALID_PARAMETER;
  }
  for (auto& box : boxes_) {
    // Carries out an unplug that is due, so the check below sees the box's present state.
    box->Available();
    if (!box->Plugged()) {
      continue;
    }
    // The program asks by the text it found in the list's serial number field.
    if (FieldText(ListedSerial(*box), sizeof(FT_Device_Info_Node::SerialNumber)) != serialNumber) {
      continue;
    }
    // The first plugged box with a matching text decides the result; a later one with the same
    // text is not tried. A handle left from before a replug does not count as in use.
    if (HandleOf(box.get()) != 0) {
      return FT_DEVICE_NOT_OPENED;  // in use: the vendor's driver opens a device once
    }
    if (accessDenied_.count(box.get()) != 0) {
      return FT_NO_ACCESS_RIGHTS;
    }
    // Handles count up and are not reused, so a closed one is not mistaken for a newer link.
    // HandleOf returns 0 for no handle, so 0 must never be given out.
    const FT_HANDLE opened = nextHandle_++;
    // The plug count of this moment is stored with the link, for Alive to compare later.
    open_[opened] = OpenLink{box.get(), box->PlugCount(), LinkSettings{}};
    *handle = opened;
    return FT_OK;
  }
  return FT_DEVICE_NOT_FOUND;
}

FT_STATUS SimDriver::Close(FT_HANDLE handle) {
  FT_STATUS status = FT_OK;
  // A forced status returns before the erase, so the handle stays open and the box stays in use
  // until a later Close gets through.
  if (Forced(FtCall::Close, &status)) {
    return status;
  }
  // A handle whose device is gone is still released without complaint.
  return open_.erase(handle) != 0 ? FT_OK : FT_INVALID_HANDLE;
}

bool SimDriver::Forced(FtCall call, FT_STATUS* status) {
  // Counted before anything can fail, so CallCount includes forced and rejected calls.
  ++callCounts_[call];
  const auto it = forced_.find(call);
  if (it == forced_.end() || it->second.times == 0) {
    return false;
  }
  *status = it->second.status;
  // Only a positive count runs down; a negative one stays as it is and so keeps forcing.
  if (it->second.times > 0) {
    --it->second.times;
  }
  return true;
}

// Sets the link only when it returns FT_OK. The pointer leads into open_ and must not be used once
// Close has erased the entry.
FT_STATUS SimDriver::Lookup(FT_HANDLE handle, OpenLink** link) {
  const auto it = open_.find(handle);
  if (it == open_.end()) {
    return FT_INVALID_HANDLE;
  }
  it->second.box->Available();  // an unplug that is due happens now
  // A handle that is known but whose box has gone gives FT_IO_ERROR, while one never opened or
  // already closed gives FT_INVALID_HANDLE.
  if (!Alive(it->second)) {
    return FT_IO_ERROR;
  }
  *link = &it->second;
  return FT_OK;
}

FT_STATUS SimDriver::Begin(FtCall call, FT_HANDLE handle, OpenLink** link) {
  FT_STATUS status = FT_OK;
  // Forcing comes before the lookup, so a forced status is returned even for an invalid handle.
  if (Forced(call, &status)) {
    return status;
  }
  return Lookup(handle, link);
}

bool SimDriver::Alive(const OpenLink& link) const {
  // Being plugged in is not enough: once the box's plug count has changed, a handle from before
  // stays dead although the box is back.
  return link.box->Plugged() && link.box->PlugCount() == link.plugEpoch;
}

FT_HANDLE SimDriver::HandleOf(const VirtualBox* box) const {
  for (const auto& [handle, link] : open_) {
    // Dead links are passed over, so a box that was replugged can be opened again while its old
    // handle is still unclosed.
    if (link.box == box && Alive(link)) {
      return handle;
    }
  }
  return 0;
}

std::vector<char> SimDriver::ListedSerial(const VirtualBox& box) const {
  const auto raw = rawStrings_.find(&box);
  return raw != rawStrings_.end() ? raw->second.first : AsField(box.SerialNumber());
}

std::vector<char> SimDriver::ListedDescription(const VirtualBox& box) const {
  const auto raw = rawStrings_.find(&box);
  return raw != rawStrings_.end() ? raw->second.second : AsField(box.Description());
}

}  // namespace orvexa::sim
