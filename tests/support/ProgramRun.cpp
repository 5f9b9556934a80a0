#include "ProgramRun.h"

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace orvexa::testing {

namespace fs = std::filesystem;

namespace {

std::string NameOf(const std::string& variable) {
  return variable.substr(0, variable.find('='));
}

}  // namespace

ProgramRun::ProgramRun(const fs::path& program, const std::string& name)
    : folder_(fs::temp_directory_path() / ("orvexa-" + name + "-" + std::to_string(getpid()))),
      program_(folder_ / program.filename()) {
  fs::remove_all(folder_);
  fs::create_directories(folder_);
  fs::copy_file(program, program_);
}

ProgramRun::~ProgramRun() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  fs::remove_all(folder_);
}

std::string ProgramRun::OutputText() const {
  std::ifstream in(Output(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ProgramRun::Start(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& variables) {
  std::vector<std::string> settings = variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string entry = *variable;
    bool replaced = false;
    for (const std::string& set : variables) {
      replaced = replaced || NameOf(set) == NameOf(entry);
    }
    if (!replaced) {
      settings.push_back(entry);
    }
  }
  std::vector<char*> environment;
  for (std::string& entry : settings) {
    environment.push_back(entry.data());
  }
  environment.push_back(nullptr);
  std::vector<std::string> words = {program_.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  const std::string output = Output().string();

  pid_ = fork();
  if (pid_ == 0) {
    // The program runs as a user's would, whatever scheduling the test has.
    sched_param normal{};
    sched_setscheduler(0, SCHED_OTHER, &normal);
    if (chdir(folder_.c_str()) != 0 || !std::freopen(output.c_str(), "w", stdout) ||
        !std::freopen(output.c_str(), "a", stderr)) {
      _exit(126);
    }
    execve(argv[0], argv.data(), environment.data());
    _exit(127);
  }
}

bool ProgramRun::RunUntil(const std::function<bool()>& enough, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (pid_ <= 0 || waitpid(pid_, &status_, WNOHANG) == pid_) {
      pid_ = 0;
      return false;  // it ended on its own
    }
    if (enough()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

bool ProgramRun::WaitForEnd(std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid_, &status_, WNOHANG) == pid_) {
      pid_ = 0;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return pid_ == 0;
}

bool ProgramRun::Terminate(std::chrono::seconds limit) {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
  }
  return WaitForEnd(limit);
}

}  // namespace orvexa::testing
