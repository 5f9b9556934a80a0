// The shipped program, started as a user would start it, on the stand-in for
// the vendor's D2XX library: what it sends to the interface box over a few
// seconds of running, and what it leaves in its settings file. The checks look
// at the order of what went over the wire, not at its timing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace orvexa {
namespace {

namespace fs = std::filesystem;

constexpr char kSerial[] = "OXE2E0042";

// One line of the stand-in's record.
struct WireEvent {
  std::string kind;  // "open", "write" or "close"
  std::uint32_t tick = 0;
  std::vector<int> bytes;
};

std::vector<WireEvent> ReadWire(const fs::path& path) {
  std::vector<WireEvent> events;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    WireEvent event;
    words >> event.kind;
    if (event.kind == "write") {
      words >> event.tick;
      for (int byte = 0; words >> byte;) {
        event.bytes.push_back(byte);
      }
    }
    events.push_back(event);
  }
  return events;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The indexes of the writes of exactly these bytes.
std::vector<std::size_t> WritesOf(const std::vector<WireEvent>& events,
                                  const std::vector<int>& bytes) {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind == "write" && events[i].bytes == bytes) {
      found.push_back(i);
    }
  }
  return found;
}

// The program, copied into a fresh folder so that its settings file is its
// own, and started there.
class ProgramRun {
 public:
  ProgramRun() : folder_(fs::temp_directory_path() / ("orvexa-e2e-" + std::to_string(getpid()))) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::copy_file(ORVEXA_PROGRAM, Program());
  }
  ~ProgramRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(folder_);
  }

  fs::path Program() const { return folder_ / "orvexa-interface"; }
  fs::path Wire() const { return folder_ / "wire.log"; }
  fs::path Output() const { return folder_ / "output.log"; }
  fs::path Settings() const { return folder_ / "orvexa-interface.ini"; }

  void Start() {
    std::vector<std::string> settings = {
        std::string("LD_LIBRARY_PATH=") + ORVEXA_STANDIN_FOLDER,
        "QT_QPA_PLATFORM=offscreen",
        "ORVEXA_STANDIN_WIRE=" + Wire().string(),
        std::string("ORVEXA_STANDIN_SERIAL=") + kSerial,
    };
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string entry = *variable;
      const std::string name = entry.substr(0, entry.find('='));
      if (name != "LD_LIBRARY_PATH" && name != "QT_QPA_PLATFORM") {
        settings.push_back(entry);
      }
    }
    std::vector<char*> environment;
    for (std::string& entry : settings) {
      environment.push_back(entry.data());
    }
    environment.push_back(nullptr);
    const std::string program = Program().string();
    const std::string output = Output().string();

    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      if (chdir(folder_.c_str()) != 0 || !std::freopen(output.c_str(), "w", stdout) ||
          !std::freopen(output.c_str(), "a", stderr)) {
        _exit(126);
      }
      char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
      execve(program.c_str(), arguments, environment.data());
      _exit(127);
    }
  }

  // Waits until `enough` holds for the record, while the program runs.
  bool RunUntil(const std::function<bool(const std::vector<WireEvent>&)>& enough) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        pid_ = 0;
        return false;  // it ended on its own
      }
      if (enough(ReadWire(Wire()))) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Asks the program to end, as a session's shutdown does, and waits for it.
  bool Terminate() {
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        pid_ = 0;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  int Status() const { return status_; }

 private:
  fs::path folder_;
  pid_t pid_ = 0;
  int status_ = 0;
};

const std::vector<int> kScan = {88};
const std::vector<int> kReadAll = {87, 0};
const std::vector<int> kReadOutputs = {86, 0};

bool SeenEnough(const std::vector<WireEvent>& events) {
  return WritesOf(events, kScan).size() >= 3 && !WritesOf(events, kReadAll).empty() &&
         WritesOf(events, kReadOutputs).size() >= 5;
}

TEST(ProgramEndToEnd, RunsTheBoxFromStartToCloseAndRemembersIt) {
  ProgramRun run;
  run.Start();
  const bool ranLongEnough = run.RunUntil(SeenEnough);
  ASSERT_TRUE(run.Terminate()) << "the program did not end after SIGTERM";
  ASSERT_TRUE(ranLongEnough) << "the program stopped early or never got that far:\n"
                             << ReadText(run.Output());
  ASSERT_TRUE(WIFEXITED(run.Status())) << ReadText(run.Output());
  EXPECT_EQ(WEXITSTATUS(run.Status()), 0) << ReadText(run.Output());

  const std::vector<WireEvent> events = ReadWire(run.Wire());
  ASSERT_GE(events.size(), 6u);

  // Opened by its serial number; the link set-up and the power-on.
  EXPECT_EQ(events[0].kind, "open");
  const std::vector<std::vector<int>> start = {{90, 2, 240}, {90, 4, 0}, {90, 3, 255}, {90, 4, 0}};
  for (std::size_t i = 0; i < start.size(); ++i) {
    EXPECT_EQ(events[1 + i].bytes, start[i]) << "write " << i << " at the start";
  }

  // Bus scans about once a second: never more than a couple in one second.
  const std::vector<std::size_t> scans = WritesOf(events, kScan);
  ASSERT_GE(scans.size(), 3u);
  const std::uint32_t scanSpan = events[scans.back()].tick - events[scans.front()].tick;
  EXPECT_GE(scanSpan / (scans.size() - 1), 500u) << "scans closer than once a second";

  // The whole chip is read once a chip was found, and the outputs go on
  // being read while "Continuously refreshed" is ticked.
  const std::vector<std::size_t> readAlls = WritesOf(events, kReadAll);
  ASSERT_FALSE(readAlls.empty());
  EXPECT_GT(readAlls.front(), scans.front());
  const std::vector<std::size_t> outputReads = WritesOf(events, kReadOutputs);
  ASSERT_GE(outputReads.size(), 5u);
  EXPECT_GT(outputReads.back(), readAlls.front());

  // Closing switched the chip off, checked it, and closed the link.
  ASSERT_EQ(events.back().kind, "close");
  const std::vector<std::size_t> offs = WritesOf(events, {90, 3, 0});
  ASSERT_EQ(offs.size(), 1u);
  EXPECT_GT(offs.front(), outputReads.back());
  EXPECT_EQ(events[events.size() - 2].bytes, (std::vector<int>{90, 4, 0}));
  EXPECT_EQ(offs.front(), events.size() - 3);

  // The box opened is remembered beside the program.
  const std::string settings = ReadText(run.Settings());
  EXPECT_NE(settings.find("[Port Options]"), std::string::npos) << settings;
  EXPECT_NE(settings.find(std::string("Last Opened=") + kSerial), std::string::npos) << settings;
}

}  // namespace
}  // namespace orvexa
