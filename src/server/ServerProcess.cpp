/*
 * Starts and stops the network server. RunServer checks the settings and blocks SIGTERM and SIGINT
 * before creating any thread, so every thread it makes inherits that mask. It then prepares each
 * source's tables, configures an httplib server, binds it, and serves on the calling thread.
 * SignalWatch's thread collects the signals with sigwait, stops the server and bounds the wait for
 * calls in flight. Finished, called once serving returns, wakes that thread or lets it finish,
 * then joins it.
 */
#include "server/ServerProcess.h"

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "automation/ComError.h"
#include "server/HttpApi.h"
#include "server/ListenAddress.h"
#include "server/PasswordHash.h"
#include "server/RequestLog.h"
#include "server/ServerTables.h"

namespace server {
namespace {

constexpr const char* kSource = "carditem.serve";

[[noreturn]] void Refuse(const std::string& why) {
    throw automation::ComError(automation::E_INVALIDARG, kSource, why);
}

std::unique_ptr<httplib::Server> MakeHttpServer(const ServerConfig& config) {
    // No certificate means plain HTTP; CheckServerConfig has already refused a key given without a
    // certificate.
    if (config.tlsCert.empty()) return std::make_unique<httplib::Server>();
    auto server = std::make_unique<httplib::SSLServer>(config.tlsCert.c_str(), config.tlsKey.c_str());
    // is_valid is false when httplib could not set up TLS from the two files.
    if (!server->is_valid())
        Refuse("Cannot use the TLS certificate " + config.tlsCert + " with the key " + config.tlsKey);
    return server;
}

// Waits for SIGTERM or SIGINT (blocked in every thread, taken here with sigwait) and stops the
// server; then gives the calls in flight the grace time before it ends the process.
class SignalWatch {
  public:
    // The thread starts in the initializer list, which is why thread_ is declared last: every
    // member Watch reads is constructed before it.
    SignalWatch(httplib::Server& http, const RequestLog& log, std::chrono::seconds grace)
        : http_(http), log_(log), grace_(grace), thread_([this] { Watch(); }) {}

    // The server has stopped listening and every connection has ended.
    void Finished() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        // With no signal received, the watch thread is still in sigwait. Sending it SIGTERM ends
        // that wait, and finished_, set above, makes Watch return without stopping anything.
        if (!signalled_) pthread_kill(thread_.native_handle(), SIGTERM);
        thread_.join();
    }

  private:
    void Watch() {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGTERM);
        sigaddset(&signals, SIGINT);
        int signal = 0;
        // The two signals are blocked everywhere and collected here, so their default action of
        // ending the process never runs.
        sigwait(&signals, &signal);
        std::unique_lock lock(mutex_);
        // Finished came first, so this SIGTERM is only its wake-up call.
        if (finished_) return;
        signalled_ = true;
        // The lock is released while logging and stopping, so Finished is not held up waiting for
        // it.
        lock.unlock();
        log_.Event("stopping",
                   std::string("\"signal\":\"") + (signal == SIGINT ? "SIGINT" : "SIGTERM") + "\"");
        http_.stop();
        lock.lock();
        // wait_for with a predicate returns false on timeout. _exit then skips destructors and
        // at-exit handlers, so calls still running cannot hold the process open.
        if (!done_.wait_for(lock, grace_, [this] { return finished_; })) {
            log_.Event("abandoned", "\"grace_seconds\":" + std::to_string(grace_.count()));
            _exit(1);
        }
    }

    httplib::Server& http_;
    const RequestLog& log_;
    std::chrono::seconds grace_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    // Atomic because Finished reads it without holding the mutex.
    std::atomic<bool> signalled_ = false;
    std::thread thread_;
};

}  // namespace

int RunServer(const ServerConfig& config, const ValueCodec& codec, std::ostream& logStream) {
    CheckServerConfig(config);
    const ListenAddress address = ListenAddress::Parse(config.listen);
    // A wildcard or public host needs TLS or an explicit insecureHttp.
    if (!address.IsLoopback() && config.tlsCert.empty() && !config.insecureHttp)
        Refuse("Refusing plain HTTP on " + config.listen +
               ", which is not a loopback address: give --tls-cert and --tls-key, or --insecure-http");

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // The signals are blocked in the calling thread before any thread exists, and threads inherit
    // the mask, so no worker thread receives them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::vector<OpenedSource> sources;
    for (const auto& source : config.sources) {
        // Tables come before OpenSource, because the data-access layer reads the catalogue only
        // once per session.
        EnsureServerTables(source.connectString);
        sources.push_back(OpenSource(source.name, source.connectString));
    }
    // An empty password goes to Verify, not Make, so no empty-password error is raised here.
    PasswordHash::VerifyNothing("");  // makes the decoy hash now rather than at the first bad login

    const RequestLog log(logStream);
    const std::size_t workers =
        config.workers ? config.workers : 2 * std::max(1u, std::thread::hardware_concurrency());
    CallGate gate(workers);
    auto http = MakeHttpServer(config);
    // Each connection is served on a pool thread, up to config.connections at once; config
    // outlives the server, so capturing it by reference holds.
    http->new_task_queue = [&config] { return new httplib::ThreadPool(config.connections); };
    http->set_payload_max_length(config.maxBodyBytes);
    http->set_keep_alive_timeout(config.keepAlive.count());
    http->set_keep_alive_max_count(1000);
    http->set_tcp_nodelay(true);
    // httplib listens with a backlog of 5, which drops connections that arrive together; the
    // listening socket is noted here and given the system's backlog once bound.
    int listener = -1;
    // Runs on the socket httplib binds; recording it lets the listen call below raise the backlog.
    http->set_socket_options([&listener](socket_t socket) {
        httplib::default_socket_options(socket);
        listener = socket;
    });
    HttpApi api(config, sources, codec, gate, log);
    api.Mount(*http);

    // Port 0 asks the system for a free port, which bind_to_any_port returns; a failed bind on a
    // given port yields -1.
    const int port = address.port == 0 ? http->bind_to_any_port(address.host)
                                       : (http->bind_to_port(address.host, address.port) ? address.port : -1);
    // Calling listen again on a socket that is already listening updates its backlog to SOMAXCONN.
    if (port < 0 || listener < 0 || ::listen(listener, SOMAXCONN) != 0)
        Refuse("Cannot listen on " + config.listen);
    nlohmann::json names = nlohmann::json::array();
    for (const auto& source : sources) names.push_back(source.name);
    // Source names are dumped with the replace handler, so invalid UTF-8 in a name cannot throw.
    log.Event("listening",
              "\"host\":" + nlohmann::json(address.host).dump() + ",\"port\":" + std::to_string(port) +
                  ",\"tls\":" + (config.tlsCert.empty() ? "false" : "true") +
                  ",\"workers\":" + std::to_string(workers) +
                  ",\"sources\":" + names.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));

    // The watch starts only after binding, so every Refuse above throws with no thread left to
    // join.
    SignalWatch watch(*http, log, config.stopGrace);
    // Blocks until http->stop, called from the watch thread, ends serving.
    http->listen_after_bind();
    // Reached only once every connection has ended; Finished also joins the watch thread.
    watch.Finished();
    log.Event("stopped");
    return 0;
}

}  // namespace server
