#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvexa::capture {
class CaptureDriver;
}

namespace orvexa::perf {

struct Figure;

// The process's CPU time in the stretches of a run with a capture and in
// those without, and what the capture wrote.
struct CaptureCostFigures {
  bool ran = false;
  int stretches = 0;  // of each kind
  double wallSecondsWithout = 0.0;
  double wallSecondsWith = 0.0;
  double cpuSecondsWithout = 0.0;
  double cpuSecondsWith = 0.0;
  std::uint64_t bytes = 0;  // the captures' files together
  std::string failure;
};

// Starts a capture on the program's driver and stops it again every
// `stretch`, from Start to Finish, the first stretch without one, and
// counts the process's CPU time, all threads (the capture's writer thread
// too), apart for the stretches with and without it. Taking turns within
// one run, both kinds meet the same load on the machine.
class CaptureAlternation final : public QObject {
 public:
  CaptureAlternation(capture::CaptureDriver& driver, std::filesystem::path folder,
                     std::chrono::milliseconds stretch, QObject* parent);
  ~CaptureAlternation() override;

  void Start();
  CaptureCostFigures Finish();

 private:
  // Ends the stretch under way and starts the other kind.
  void Turn();
  void EndStretch();

  capture::CaptureDriver& driver_;
  const std::filesystem::path folder_;
  QTimer timer_;
  bool capturing_ = false;
  std::chrono::steady_clock::time_point stretchStart_;
  double stretchStartCpu_ = 0.0;
  std::filesystem::path file_;
  CaptureCostFigures figures_;
};

void AddCaptureCost(std::vector<Figure>& figures, const CaptureCostFigures& cost);

}  // namespace orvexa::perf
