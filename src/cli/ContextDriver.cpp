// The driver a command talks through: the one the options choose, or the
// replay of a capture in its place, with a capture of every call over
// either; and the run's clock and wall-clock time that go with it.
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include "capture/AbsentDriver.h"
#include "capture/CaptureHeader.h"
#include "capture/LinkDriver.h"
#include "cli/Commands.h"
#include "platform/IsoTime.h"
#include "platform/PathText.h"

namespace orvexa::cli {

namespace {

constexpr std::uint64_t kBytesPerMiB = std::uint64_t{1} << 20;

// The serial number the captured run asked to open first, or empty.
std::string FirstOpenedSerial(const capture::Capture& captured) {
  const auto open = std::find_if(
      captured.calls.begin(), captured.calls.end(),
      [](const capture::DriverCall& call) { return call.kind == capture::CallKind::OpenEx; });
  return open != captured.calls.end() ? open->serialNumber : std::string();
}

}  // namespace

CommandContext::CommandContext(CliEnvironment& environment, const Invocation& invocation)
    : environment_(RunEnvironment(environment, invocation)), invocation_(invocation) {}

CommandContext::~CommandContext() = default;

CliEnvironment CommandContext::RunEnvironment(const CliEnvironment& environment,
                                              const Invocation& invocation) {
  const CommonOptions& common = invocation.common;
  const bool fast = common.fast && environment.fastClock != nullptr &&
                    environment.fastClock != &environment.clock;
  platform::Clock& clock = fast ? *environment.fastClock : environment.clock;
  if (fast && environment.epochMsNow) {
    fastWallClock_.emplace(clock, environment.epochMsNow());
  }
  std::function<std::int64_t()> epochMsNow = environment.epochMsNow;
  if (fast || common.replay) {
    epochMsNow = [this, wallClock = environment.epochMsNow] { return EpochMsNow(wallClock); };
  }
  return {.out = environment.out,
          .err = environment.err,
          .clock = clock,
          .chooseDriver = environment.chooseDriver,
          .stop = environment.stop,
          .epochMsNow = std::move(epochMsNow),
          .environmentDriver = environment.environmentDriver,
          .outError = environment.outError,
          .fastClock = environment.fastClock,
          .wrapLinkDriver = environment.wrapLinkDriver};
}

std::int64_t CommandContext::EpochMsNow(const std::function<std::int64_t()>& wallClock) {
  if (replayWallClock_) {
    return replayWallClock_->EpochMs();
  }
  if (fastWallClock_) {
    return fastWallClock_->EpochMs();
  }
  return wallClock ? wallClock() : 0;
}

DriverChoice CommandContext::ChooseOwnDriver() {
  const CommonOptions& common = invocation_.common;
  DriverChoice choice = environment_.chooseDriver(
      {common.virtualBox, common.driver, common.bench, &environment_.clock});
  if (!choice.problem.empty()) {
    Err() << "orvexa-cli: " << choice.problem << '\n';
  }
  return choice;
}

ftdi::FtDriver* CommandContext::Driver() {
  if (!chosen_) {
    chosen_ = true;
    const CommonOptions& common = invocation_.common;
    choice_ = common.capture || common.replay ? MakeLinkDriver() : ChooseOwnDriver();
    if (choice_.driver != nullptr && environment_.wrapLinkDriver) {
      choice_.driver = &environment_.wrapLinkDriver(*choice_.driver);
    }
  }
  return choice_.driver;
}

const std::string& CommandContext::DriverProblem() {
  Driver();
  return choice_.problem;
}

void CommandContext::ReplayWith(capture::ReplayMatching matching, ReplayFolder& folder) {
  replayMatching_ = matching;
  replayFolder_ = &folder;
  endWithCapture_ = true;
}

capture::ReplayDriver* CommandContext::Replay() {
  return replay_;
}

bool CommandContext::ReplayLeft() const {
  return endWithCapture_ && replay_ != nullptr && replay_->LeaveMessage().has_value();
}

DriverChoice CommandContext::MakeLinkDriver() {
  const CommonOptions& common = invocation_.common;
  DriverChoice choice;
  const auto failed = [&](const std::string& reason) {
    Fail(kExitFailed, reason);
    noDriverExitCode_ = kExitFailed;
    return DriverChoice{nullptr, reason, {}};
  };
  capture::LinkCaptureOptions options;
  // A replay wraps no driver of the computer's: the system driver is not
  // even looked for, so nothing can reach a box.
  capture::AbsentDriver noDevice;
  ftdi::FtDriver* own = &noDevice;
  if (common.replay) {
    options.replayFile = platform::PathFromText(*common.replay);
    options.matching = replayMatching_;
  } else {
    choice = ChooseOwnDriver();
    if (choice.driver == nullptr) {
      return choice;  // the command tells that there is no box
    }
    own = choice.driver;
  }
  if (common.capture) {
    options.captureFile = platform::PathFromText(*common.capture);
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(options.captureFile, error))) {
      return failed("--capture: " + *common.capture + " exists already; not overwritten");
    }
    if (common.captureLimitMiB) {
      options.captureSizeLimitBytes = *common.captureLimitMiB * kBytesPerMiB;
    }
    std::vector<std::string> commandLine{"orvexa-cli"};
    commandLine.insert(commandLine.end(), invocation_.arguments.begin(),
                       invocation_.arguments.end());
    options.header =
        capture::HeaderForThisProgram("orvexa-cli", DriverName(common), std::move(commandLine));
    options.header.started = platform::IsoUtcText(environment_.epochMsNow());
  }
  // A replay that leaves its capture is told at once, on the run's thread; a
  // strict one is told by the check. A capture that stops early is told by
  // EndCapture, once: its notice may come on the writer thread, where
  // stderr is not to be written.
  const std::thread::id runThread = std::this_thread::get_id();
  const auto notice = [this, runThread](const std::string& message) {
    if (std::this_thread::get_id() == runThread && replay_ != nullptr &&
        replay_->LeaveMessage() == message &&
        replayMatching_ == capture::ReplayMatching::Following) {
      Note(message);
    }
  };
  capture::LinkDriver::Made made =
      capture::LinkDriver::Make(options, *own, environment_.clock, notice);
  if (!made.driver) {
    return failed(made.error);
  }
  linkDriver_ = std::move(made.driver);
  replay_ = linkDriver_->Replay();
  if (capture::ReplayDriver* replay = replay_) {
    if (replayFolder_ == nullptr) {
      std::string error;
      ownReplayFolder_ = ReplayFolder::Make(error);
      if (!ownReplayFolder_) {
        return failed(error);
      }
      replayFolder_ = ownReplayFolder_.get();
    }
    choice.settings = replayFolder_->Settings(FirstOpenedSerial(replay->Captured()));
    if (const auto started = capture::EpochMsOfUtcText(replay->Captured().header.started)) {
      replayWallClock_.emplace(environment_.clock, *started);
    }
  }
  choice.driver = &linkDriver_->Driver();
  return choice;
}

void CommandContext::EndCapture() {
  if (!linkDriver_) {
    return;
  }
  capture::CaptureDriver& capture = linkDriver_->Capture();
  capture.Stop();
  if (const std::optional<std::string> stopped = capture.StopMessage()) {
    Err() << "orvexa-cli: " << *stopped << '\n';
  }
}

}  // namespace orvexa::cli
