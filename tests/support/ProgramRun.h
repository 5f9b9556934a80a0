#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvexa::testing {

// A program of ours started as a user starts it, copied into a fresh folder
// first so that its settings file is its own: its output goes to a file
// there, its environment is this process's with some variables set.
class ProgramRun {
 public:
  // Copies `program` into a new folder named after `name` and this process.
  ProgramRun(const std::filesystem::path& program, const std::string& name);
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  std::filesystem::path Folder() const { return folder_; }
  std::filesystem::path Program() const { return program_; }
  std::filesystem::path Output() const { return folder_ / "output.log"; }
  // The program's standard output and error so far.
  std::string OutputText() const;

  // Where its standard output goes: the output file with its errors, a
  // pipe this side reads (ReadLinesAndClose), or a device such as /dev/full.
  enum class Stdout { File, Pipe, Full };

  // Starts it in its folder with these arguments, and these variables
  // ("NAME=value") replacing or adding to this process's environment.
  void Start(const std::vector<std::string>& arguments, const std::vector<std::string>& variables,
             Stdout out = Stdout::File);
  // With Stdout::Pipe: reads its standard output until `lines` lines came
  // (or it ended), then closes the pipe as `head -n lines` does; the lines.
  std::string ReadLinesAndClose(std::size_t lines);
  // Waits while it runs until `enough` holds (looked at every 100 ms); false
  // when it ended first or `limit` passed.
  bool RunUntil(const std::function<bool()>& enough,
                std::chrono::seconds limit = std::chrono::seconds(90));
  // Waits for it to end by itself; false when `limit` passed first.
  bool WaitForEnd(std::chrono::seconds limit);
  // Asks it to end, as a session's shutdown does, and waits for it.
  bool Terminate(std::chrono::seconds limit = std::chrono::seconds(60));
  // Sends it `signal` (SIGHUP: its terminal gone) and waits for it to end.
  bool Signal(int signal, std::chrono::seconds limit = std::chrono::seconds(60));
  // Its wait status once it has ended.
  int Status() const { return status_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path program_;
  pid_t pid_ = 0;
  int status_ = 0;
  int pipe_ = -1;  // the reading end, with Stdout::Pipe
};

}  // namespace orvexa::testing
