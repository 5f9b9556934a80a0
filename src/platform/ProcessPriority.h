#pragma once

#include <cstdint>

namespace orvexa::platform {

// Scheduling class of the whole process, in the classic desktop values.
enum PriorityClass : std::uint32_t {
  kIdlePriorityClass = 0x40,
  kNormalPriorityClass = 0x20,
  kHighPriorityClass = 0x80,
  kRealtimePriorityClass = 0x100,
  kBelowNormalPriorityClass = 0x4000,
  kAboveNormalPriorityClass = 0x8000,
};

class ProcessPriority {
 public:
  virtual ~ProcessPriority() = default;
  virtual std::uint32_t GetPriorityClass() = 0;
  // False when the system refused (for example real-time without privilege).
  virtual bool SetPriorityClass(std::uint32_t priorityClass) = 0;
};

// The running process's own priority: the priority class on Windows, the nice
// value elsewhere.
class SystemProcessPriority final : public ProcessPriority {
 public:
  std::uint32_t GetPriorityClass() override;
  bool SetPriorityClass(std::uint32_t priorityClass) override;

 private:
  // Several nice values share a class; setting the class last read restores
  // the exact nice value it was read from.
  int lastNice_ = 0;
  std::uint32_t lastClass_ = kNormalPriorityClass;
};

}  // namespace orvexa::platform
