// orvexa-perf-link: the link's reply waits in real time, through libftdi1 and
// libusb, on the FT232R that umockdev emulates (the one the tests use): the
// chip holds a short reply until its 16 ms latency timer expires, the box
// behind it takes its processing delay. For box delays of 0.5, 2 and 3 ms it
// runs a readout, a power query and a register read again and again and
// prints, per command, the share answered inside its window and the reply
// time as the link saw it, with the commands at every moment of the latency
// timer's period. Run by hand; the machine's load shows in the
// figures, so the load average is printed with them.
#include <umockdev.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "DurationStats.h"
#include "FakeFt232r.h"
#include "ReplyTimingDriver.h"
#include "UnderUmockdev.h"
#include "ftdi/LibFtdiDriver.h"
#include "link/InterfaceLink.h"
#include "platform/SteadyClock.h"
#include "platform/UserDialogs.h"

namespace {

using orvexa::testing::FakeFt232r;

constexpr std::uint8_t kChipAddress = 5;
constexpr std::uint8_t kRegister = 49;
constexpr const char* kUsage =
    "usage: orvexa-perf-link [--exchanges N] [--ahead]\n"
    "  --exchanges N  exchanges of each command for each box delay (default 300)\n"
    "  --ahead        run ahead of the machine's other work, as the tests do\n"
    "                 (real-time scheduling where allowed)\n";

// Messages are counted, not shown: there should be none.
class CountingDialogs final : public orvexa::platform::UserDialogs {
 public:
  void ShowMessage(const orvexa::platform::UserMessage& message) override {
    std::fprintf(stderr, "message: %s\n", message.text.c_str());
    ++messages;
  }
  std::optional<std::string> AskSaveFileName(const orvexa::platform::FileDialogOptions&) override {
    return std::nullopt;
  }
  std::optional<std::string> AskOpenFileName(const orvexa::platform::FileDialogOptions&) override {
    return std::nullopt;
  }
  int messages = 0;
};

struct CommandFigures {
  const char* name;
  const char* key;  // as ReplyTimingDriver names the command
  const char* window;
  int answered = 0;
};

// Back to back, each command would go out just after the chip's last packet
// and its reply would always wait the whole latency timer. The program's
// commands come at any moment of the timer's period, and so do these: each
// waits 0 to 16 ms first, the next one 5 ms longer (modulo 17).
template <typename Exchange>
int PausedExchange(int index, Exchange exchange) {
  static int turn = 0;
  std::this_thread::sleep_for(std::chrono::milliseconds((5 * turn++ + index) % 17));
  return exchange() ? 1 : 0;
}

double LoadAverage() {
  double load[1] = {0.0};
  return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

// One box delay: connects, switches the chip on and runs the exchanges.
bool MeasureDelay(std::chrono::microseconds delay, int exchanges) {
  UMockdevTestbed* testbed = umockdev_testbed_new();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orvexa-perf-link-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  bool ok = false;
  {
    FakeFt232r device(testbed, "OXPERF01", "Orvexa interface");
    device.WithBox([](orvexa::sim::VirtualBox& box) { box.AddChip(kChipAddress); });
    device.SetBoxDelay(delay);
    orvexa::ftdi::LibFtdiDriver libftdi;
    orvexa::perf::ReplyTimingDriver driver(libftdi);
    orvexa::platform::SteadyClock clock;
    CountingDialogs dialogs;
    orvexa::link::SharedState state;
    state.LinkBaudRate = 250000;
    state.LinkWordLength = 8;
    state.LinkStopBits = 2;
    state.LinkParity = 0;
    state.LinkTimeout = 2000;
    orvexa::link::InterfaceLink link(
        state, driver, clock, dialogs,
        orvexa::platform::SettingsBesideExecutable(folder / "orvexa-perf-link"));
    link.ListDevices(false);
    if (link.ConnectInterface()) {
      link.PowerOn();
    }
    if (!state.ChipPowered) {
      std::fprintf(stderr, "the emulated box could not be opened and switched on\n");
    } else {
      CommandFigures figures[] = {{"ReadOutputs ('V')", "V", "20 ms"},
                                  {"QueryPower ('Z' 4)", "Z4", "20 ms"},
                                  {"ReadRegister ('Y')", "Y", "2000 ms"}};
      const std::size_t before = driver.ReplyTimes().count("Z4") != 0
                                     ? driver.ReplyTimes().at("Z4").size()
                                     : 0;  // the connection's own queries
      for (int i = 0; i < exchanges; ++i) {
        figures[0].answered += PausedExchange(i, [&] { return link.ReadOutputs(kChipAddress); });
        figures[1].answered += PausedExchange(i, [&] { return link.QueryPower(); });
        figures[2].answered += PausedExchange(
            i, [&] { return link.ReadRegister(kChipAddress, kRegister).has_value(); });
      }
      std::printf("box delay %.1f ms, %d exchanges of each command, load average %.2f\n",
                  static_cast<double>(delay.count()) / 1000.0, exchanges, LoadAverage());
      std::printf("  %-20s %-8s %9s %8s %8s %8s %8s\n", "command", "window", "answered", "median",
                  "p90", "p99", "max");
      for (const CommandFigures& figure : figures) {
        std::vector<double> times;
        if (const auto found = driver.ReplyTimes().find(figure.key);
            found != driver.ReplyTimes().end()) {
          times = found->second;
        }
        if (std::strcmp(figure.key, "Z4") == 0) {
          times.erase(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(before));
        }
        const orvexa::perf::DurationStats stats = orvexa::perf::Summarise(times);
        std::printf("  %-20s %-8s %8.1f%% %6.2f ms %5.2f ms %5.2f ms %5.2f ms\n", figure.name,
                    figure.window, 100.0 * figure.answered / exchanges, stats.medianMs, stats.p90Ms,
                    stats.p99Ms, stats.maxMs);
      }
      ok = dialogs.messages == 0;
      link.PowerOff();
      link.CloseInterface();
    }
  }
  std::filesystem::remove_all(folder);
  g_object_unref(testbed);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  orvexa::testing::RestartUnderUmockdev(argc, argv);
  int exchanges = 300;
  std::string scheduling = "normal scheduling";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--exchanges") == 0 && i + 1 < argc) {
      exchanges = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--ahead") == 0) {
      scheduling = orvexa::testing::RunAheadOfTheMachine();
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (exchanges <= 0) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::printf("Reply times on the emulated FT232R (latency timer 16 ms), %s, load average %.2f\n",
              scheduling.c_str(), LoadAverage());
  std::printf("Reply times are those of the answered exchanges.\n");
  bool ok = true;
  for (const int delayUs : {500, 2000, 3000}) {
    ok = MeasureDelay(std::chrono::microseconds(delayUs), exchanges) && ok;
  }
  return ok ? 0 : 1;
}
