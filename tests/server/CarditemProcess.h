#pragma once
// The real `carditem` program, run as a child process: one-shot subcommands with their output,
// and `carditem serve` running in the background on a loopback port.
#include <sys/types.h>

#include <string>
#include <vector>

namespace servertest {

// bin/carditem beside the test program.
std::string CarditemPath();

struct ToolResult {
    int exitCode = -1;
    std::string out, err;
};

// Runs `carditem ARGS…` to its end with `input` on its standard input and `env` ("NAME=VALUE")
// added to the environment.
ToolResult RunCarditem(const std::vector<std::string>& args, const std::string& input = {},
                       const std::vector<std::string>& env = {});

// `carditem serve ARGS…` in the background, its standard error (the request log) in a file. The
// constructor waits for the "listening" line (or the program's end); the destructor kills a
// server still running. One thread at a time.
class ServeProcess {
  public:
    explicit ServeProcess(const std::vector<std::string>& args);
    ~ServeProcess();
    ServeProcess(const ServeProcess&) = delete;
    ServeProcess& operator=(const ServeProcess&) = delete;

    // Whether the server logged that it listens; Port() is 0 otherwise.
    bool Listening() const { return port_ != 0; }
    int Port() const { return port_; }
    std::string Url(const std::string& scheme = "http") const;
    // Its standard error so far.
    std::string Log() const;
    // Sends the signal and waits for the end: the exit code (128 + signal when killed by one).
    int Stop(int signal);
    // Waits for the end of a server that ends by itself (one that refused to start).
    int Wait();

  private:
    pid_t pid_ = -1;
    int port_ = 0;
    int exitCode_ = -1;
    std::string logPath_;
};

}  // namespace servertest
