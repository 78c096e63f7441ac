#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "automation/Variant.h"

namespace ado {

// One statement as the trace saw it: the text that the caller sent (a batch, or the name of a
// stored procedure), the statements it became for the backend in order, and the parameter values.
struct TracedStatement {
    std::string Sent;
    std::vector<std::string> Translated;
    std::vector<automation::Variant> Parameters;
};

// The statement trace of the process. Costs one relaxed atomic load per statement while no
// TraceScope is alive. Record is called by the ADO objects; any thread.
class StatementTrace {
  public:
    static bool On() noexcept { return activeScopes_.load(std::memory_order_relaxed) != 0; }
    // Hands the statement to the innermost thread scope of the calling thread and to every
    // process scope.
    static void Record(const TracedStatement& statement);

  private:
    friend class TraceScope;
    static std::atomic<int> activeScopes_;
};

// Collects the traced statements while it lives: those of its own thread (Reach::Thread, the
// default; scopes nest and the innermost one collects) or of every thread (Reach::Process).
// Create and destroy it on one thread; Statements may be read from any thread.
class TraceScope {
  public:
    enum class Reach { Thread, Process };
    explicit TraceScope(Reach reach = Reach::Thread);
    ~TraceScope();
    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;

    std::vector<TracedStatement> Statements() const;
    // The texts as sent, in order.
    std::vector<std::string> SentTexts() const;
    void Clear();

  private:
    friend class StatementTrace;
    void Add(const TracedStatement& statement);

    Reach reach_;
    TraceScope* outer_ = nullptr;  // the thread's enclosing scope
    mutable std::mutex mutex_;
    std::vector<TracedStatement> statements_;
};

}  // namespace ado
