/*
 * Runs the carditem executable found beside the test binary as a child process for the server
 * tests. RunCarditem feeds input through a temporary file, waits for the process and returns its
 * exit code, standard output and standard error, deleting the files afterwards. ServeProcess
 * starts "serve" with standard error going to a log file and polls that log until a listening
 * event reveals the port. It keeps the pid until Stop or Wait reaps it, and its destructor kills a
 * process still running. Both go through Spawn, which redirects the three standard streams to
 * files and overlays the given variables on the inherited environment.
 */
#include "CarditemProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace servertest {
namespace {

// The counter keeps names unique within the process and the pid keeps them apart across concurrent
// test processes, e.g. "carditem-out-4711-2".
std::string TempPath(const std::string& what) {
    static std::atomic<int> counter{0};
    return (std::filesystem::temp_directory_path() /
            ("carditem-" + what + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++)))
        .string();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A process killed by a signal reports 128 plus the signal number, so SIGKILL gives 137; -1
    // covers any other status.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Starts the program with stdin, stdout and stderr from/to the given files.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& in,
            const std::string& out, const std::string& err) {
    std::vector<std::string> argv{CarditemPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    for (auto& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    // The process's environment with the given variables replacing those of their names.
    std::vector<std::string> environment(env);
    const auto given = [&env](const std::string& entry) {
        // The name keeps its '=', so a given "PATH=..." does not replace an inherited "PATHX=...";
        // inherited entries whose name is given are dropped.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        for (const auto& e : env)
            if (e.compare(0, name.size(), name) == 0) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!given(*e)) environment.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    // argp[0] is a full path, so no PATH search happens; the file actions open the three files in
    // the child before the program runs.
    const int failed = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

}  // namespace

std::string CarditemPath() {
    // Looks for carditem in the directory of the running test binary, read through the Linux /proc
    // link.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "carditem").string();
}

ToolResult RunCarditem(const std::vector<std::string>& args, const std::string& input,
                       const std::vector<std::string>& env) {
    const std::string in = TempPath("in"), out = TempPath("out"), err = TempPath("err");
    // The temporary stream closes at the end of the statement, so the input is fully written
    // before the child opens it.
    std::ofstream(in, std::ios::binary) << input;
    const pid_t pid = Spawn(args, env, in, out, err);
    int status = 0;
    waitpid(pid, &status, 0);
    ToolResult result{ExitCodeOf(status), ReadFile(out), ReadFile(err)};
    for (const auto& path : {in, out, err}) std::filesystem::remove(path);
    return result;
}

ServeProcess::ServeProcess(const std::vector<std::string>& args) : logPath_(TempPath("serve")) {
    std::vector<std::string> serveArgs{"serve"};
    serveArgs.insert(serveArgs.end(), args.begin(), args.end());
    pid_ = Spawn(serveArgs, {}, "/dev/null", "/dev/null", logPath_);
    // Captures the port from a log line whose "event" is "listening" and whose "port" key comes
    // after it.
    const std::regex listening(R"("event":"listening".*"port":(\d+))");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::smatch match;
        const std::string log = Log();
        if (std::regex_search(log, match, listening)) {
            port_ = std::stoi(match[1]);
            return;
        }
        int status = 0;
        // WNOHANG lets the loop notice a server that exited during startup; the constructor then
        // returns with its exit code recorded and no port read. After 60 seconds with neither, it
        // returns with the process still running.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exitCode_ = ExitCodeOf(status);
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

ServeProcess::~ServeProcess() {
    if (pid_ > 0) Stop(SIGKILL);
    std::filesystem::remove(logPath_);
}

std::string ServeProcess::Url(const std::string& scheme) const {
    return scheme + "://127.0.0.1:" + std::to_string(port_);
}

std::string ServeProcess::Log() const {
    return ReadFile(logPath_);
}

// Wait after kill reaps the child and returns its code, e.g. 143 for SIGTERM.
int ServeProcess::Stop(int signal) {
    if (pid_ > 0) kill(pid_, signal);
    return Wait();
}

int ServeProcess::Wait() {
    // pid_ becomes -1 once reaped, so later calls return the stored code without waiting again.
    if (pid_ > 0) {
        int status = 0;
        waitpid(pid_, &status, 0);
        exitCode_ = ExitCodeOf(status);
        pid_ = -1;
    }
    return exitCode_;
}

}  // namespace servertest
