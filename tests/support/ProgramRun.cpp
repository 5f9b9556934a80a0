/*
 * Runs a copy of a program as a child process in a folder of its own and lets a test read its
 * output, signal it and wait for its end. Start sets pid_, and the waiting methods poll the child
 * and set pid_ back to 0 once it is reaped, keeping its wait status. A positive pid_ therefore
 * means there is still a child to signal or reap, and the destructor relies on this.
 */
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

// The process id keeps test processes running at the same time apart; a folder left by an earlier
// process with the same id is removed first.
ProgramRun::ProgramRun(const fs::path& program, const std::string& name)
    : folder_(fs::temp_directory_path() / ("orvexa-" + name + "-" + std::to_string(getpid()))),
      program_(folder_ / program.filename()) {
  fs::remove_all(folder_);
  fs::create_directories(folder_);
  fs::copy_file(program, program_);
}

ProgramRun::~ProgramRun() {
  if (pipe_ >= 0) {
    close(pipe_);
  }
  // A failed fork leaves -1 here, and kill with -1 would signal every process this one may signal.
  // The child is reaped before its folder is removed.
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
                       const std::vector<std::string>& variables, Stdout out) {
  std::vector<std::string> settings = variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string entry = *variable;
    bool replaced = false;
    // An inherited entry gives way to a passed one of the same name, so the program does not see
    // both.
    for (const std::string& set : variables) {
      replaced = replaced || NameOf(set) == NameOf(entry);
    }
    if (!replaced) {
      settings.push_back(entry);
    }
  }
  std::vector<char*> environment;
  for (std::string& entry : settings) {
    // These pointers lead into settings, which must not grow from here until execve.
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
  int ends[2] = {-1, -1};
  if (out == Stdout::Pipe && pipe(ends) != 0) {
    return;
  }

  pid_ = fork();
  if (pid_ == 0) {
    // The program runs as a user's would, whatever scheduling the test has,
    // with the signals a shell leaves it.
    sched_param normal{};
    sched_setscheduler(0, SCHED_OTHER, &normal);
    // An ignored SIGPIPE would stay ignored across execve, and writing to the closed pipe would
    // not end the program.
    signal(SIGPIPE, SIG_DFL);
    bool ready = chdir(folder_.c_str()) == 0;
    if (out == Stdout::File) {
      ready = ready && std::freopen(output.c_str(), "w", stdout) &&
              std::freopen(output.c_str(), "a", stderr);
    } else {
      ready = ready && std::freopen(output.c_str(), "w", stderr) &&
              (out == Stdout::Pipe ? dup2(ends[1], STDOUT_FILENO) >= 0
                                   : std::freopen("/dev/full", "w", stdout) != nullptr);
    }
    if (!ready) {
      // _exit skips the exit handlers and buffered output copied from the test process.
      _exit(126);
    }
    if (out == Stdout::Pipe) {
      // A reading end left open in the program would keep its writes from failing after this side
      // closes the pipe.
      close(ends[0]);
      close(ends[1]);
    }
    execve(argv[0], argv.data(), environment.data());
    _exit(127);
  }
  if (out == Stdout::Pipe) {
    // While this copy of the writing end is open, read would never report the end of the output.
    close(ends[1]);
    pipe_ = ends[0];
  }
}

std::string ProgramRun::ReadLinesAndClose(std::size_t lines) {
  std::string text;
  char c = 0;
  // Reading one byte at a time takes nothing beyond the last wanted line.
  while (pipe_ >= 0 && lines > 0 && read(pipe_, &c, 1) == 1) {
    text += c;
    lines -= c == '\n' ? 1 : 0;
  }
  if (pipe_ >= 0) {
    close(pipe_);
    pipe_ = -1;
  }
  return text;
}

bool ProgramRun::RunUntil(const std::function<bool()>& enough, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // The end is looked for before the condition, so a program that has ended gives false even if
    // the condition now holds.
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
  // Also true when an earlier call had already reaped the child.
  return pid_ == 0;
}

bool ProgramRun::Terminate(std::chrono::seconds limit) {
  return Signal(SIGTERM, limit);
}

bool ProgramRun::Signal(int signal, std::chrono::seconds limit) {
  if (pid_ > 0) {
    kill(pid_, signal);
  }
  return WaitForEnd(limit);
}

}  // namespace orvexa::testing
