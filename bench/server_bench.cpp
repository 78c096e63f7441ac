// GetDetail and GetList over loopback HTTP with keep-alive against a real `carditem serve`
// process, beside the same calls in-process (what the server does for each request, and what
// `carditem call` does: activate by ProgID, call by name, answer in JSON) in the same run. The
// HTTP forms run with one client and with eight, each on a connection of its own; compare their
// items_per_second for the throughput and their real time per iteration for the round trip.
// HealthOverHttp is the floor that the transport alone costs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "Descriptor.h"
#include "JsonValues.h"
#include "server/CallBridge.h"

extern char** environ;

namespace {

constexpr const char* kPassword = "bench password";

std::string ProgramFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// Runs `carditem ARGS…` with `input` on its standard input and its standard error to `errPath`;
// answers its process id (waited for when `wait`).
pid_t Carditem(std::vector<std::string> args, const std::string& input, const std::string& errPath,
               bool wait) {
    const std::string in = errPath + ".in";
    std::ofstream(in) << input;
    args.insert(args.begin(), ProgramFolder() + "/carditem");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&actions);
    if (wait) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("carditem " + args[1] + " failed");
    }
    return pid;
}

// A demo database with the administrator's password and a server on it.
struct ServedDemo {
    std::filesystem::path folder;
    std::string connect, descriptor, url;
    pid_t server = -1;

    ServedDemo() {
        folder =
            std::filesystem::temp_directory_path() / ("carditem-server-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        const std::string db = (folder / "demo.db").string(), log = (folder / "serve.log").string();
        connect = "Provider=SQLite;Data Source=" + db;
        Carditem({"init", "--db", db, "--demo"}, "", log, true);
        Carditem({"passwd", "admin", "--db", db}, std::string(kPassword) + "\n", log, true);
        descriptor = carditem::BuildDescriptor({db, {}, "admin", "CHS"});
        server = Carditem({"serve", "--listen", "127.0.0.1:0", "--db", db}, "", log, false);
        const std::regex listening(R"("port":(\d+))");
        for (int i = 0; i < 600 && url.empty(); ++i) {
            std::ifstream in(log);
            std::stringstream text;
            text << in.rdbuf();
            std::smatch match;
            const std::string s = text.str();
            if (std::regex_search(s, match, listening))
                url = "http://127.0.0.1:" + match[1].str();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (url.empty()) throw std::runtime_error("the server did not start");
    }
    ~ServedDemo() {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

ServedDemo& Demo() {
    static ServedDemo demo;
    return demo;
}

const server::ValueCodec& Codec() {
    static const server::ValueCodec codec{
        [](const nlohmann::ordered_json& json) { return carditem::FromJson(json); },
        [](const automation::Variant& value) { return carditem::ToJson(value); },
        [](const automation::ComError& error) { return carditem::ErrorToJson(error); }};
    return codec;
}

struct Call {
    const char* method;
    const char* args;
};
constexpr Call kGetDetail{"GetDetail", "[1,false]"};
constexpr Call kGetList{"GetList", "[3]"};

void InProcess(benchmark::State& state, Call call) {
    const auto args = nlohmann::ordered_json::parse(call.args);
    for (auto _ : state) {
        const auto answer = server::CallComponent("DOZUDCardItem.CardItemInfo", call.method,
                                                  Demo().descriptor, args, Codec());
        if (answer.status != 200) state.SkipWithError(answer.body.c_str());
        benchmark::DoNotOptimize(answer.body.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// Each benchmark thread logs in once and calls over its own keep-alive connection.
void OverHttp(benchmark::State& state, Call call) {
    httplib::Client client(Demo().url);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    const auto login = client.Post(
        "/v1/login", nlohmann::json{{"user", "admin"}, {"password", kPassword}}.dump(), "application/json");
    if (!login || login->status != 200) {
        state.SkipWithError("login failed");
        for (auto _ : state) {
        }
        return;
    }
    const httplib::Headers bearer{
        {"Authorization", "Bearer " + nlohmann::json::parse(login->body).at("token").get<std::string>()}};
    const std::string path = std::string("/v1/call/CardItemInfo/") + call.method;
    const std::string body = std::string(R"({"args":)") + call.args + "}";
    for (auto _ : state) {
        const auto answer = client.Post(path.c_str(), bearer, body, "application/json");
        if (!answer || answer->status != 200) state.SkipWithError("call failed");
    }
    state.SetItemsProcessed(state.iterations());
}

// The transport alone: a request that reaches neither the call gate nor a database.
void HealthOverHttp(benchmark::State& state) {
    httplib::Client client(Demo().url);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    for (auto _ : state)
        if (auto answer = client.Get("/v1/health"); !answer || answer->status != 200)
            state.SkipWithError("no health");
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(HealthOverHttp)->UseRealTime();
BENCHMARK_CAPTURE(InProcess, GetDetail, kGetDetail)->UseRealTime();
BENCHMARK_CAPTURE(OverHttp, GetDetail, kGetDetail)->UseRealTime()->Threads(1)->Threads(8);
BENCHMARK_CAPTURE(InProcess, GetList, kGetList)->UseRealTime();
BENCHMARK_CAPTURE(OverHttp, GetList, kGetList)->UseRealTime()->Threads(1)->Threads(8);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Demo();  // the server starts before the first measurement and stops after the last
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
