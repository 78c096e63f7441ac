/*
 * Routes each recorded statement to the scopes collecting it. Each thread has a chain of nested
 * thread scopes, of which only the innermost collects. A locked process-wide list holds the
 * process scopes, and every one of them collects. A relaxed count of live scopes of both kinds
 * lets Record return at once when no scope exists.
 */
#include "ado/StatementTrace.h"

#include <algorithm>

namespace ado {
namespace {

// The top of the calling thread's chain. Each thread scope keeps the one it replaced in outer_.
thread_local TraceScope* innermost = nullptr;

struct ProcessScopes {
    std::mutex mutex;
    std::vector<TraceScope*> scopes;
};

ProcessScopes& Processwide() {
    static ProcessScopes scopes;
    return scopes;
}

}  // namespace

std::atomic<int> StatementTrace::activeScopes_{0};

void StatementTrace::Record(const TracedStatement& statement) {
    if (!On()) return;
    if (innermost) innermost->Add(statement);
    ProcessScopes& p = Processwide();
    std::lock_guard lock(p.mutex);
    // The statement is copied into each process scope while the list's mutex is held, so no scope
    // can be removed from the list mid-loop.
    for (TraceScope* scope : p.scopes) scope->Add(statement);
}

TraceScope::TraceScope(Reach reach) : reach_(reach) {
    if (reach_ == Reach::Thread) {
        outer_ = innermost;
        innermost = this;
    } else {
        ProcessScopes& p = Processwide();
        std::lock_guard lock(p.mutex);
        p.scopes.push_back(this);
    }
    StatementTrace::activeScopes_.fetch_add(1, std::memory_order_relaxed);
}

TraceScope::~TraceScope() {
    StatementTrace::activeScopes_.fetch_sub(1, std::memory_order_relaxed);
    if (reach_ == Reach::Thread) {
        // This restores the scope that was innermost at construction, so thread scopes must end in
        // reverse order of their creation on their thread.
        innermost = outer_;
    } else {
        ProcessScopes& p = Processwide();
        std::lock_guard lock(p.mutex);
        p.scopes.erase(std::remove(p.scopes.begin(), p.scopes.end(), this), p.scopes.end());
    }
}

std::vector<TracedStatement> TraceScope::Statements() const {
    std::lock_guard lock(mutex_);
    return statements_;
}

std::vector<std::string> TraceScope::SentTexts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const auto& s : statements_) texts.push_back(s.Sent);
    return texts;
}

void TraceScope::Clear() {
    std::lock_guard lock(mutex_);
    statements_.clear();
}

void TraceScope::Add(const TracedStatement& statement) {
    std::lock_guard lock(mutex_);
    statements_.push_back(statement);
}

}  // namespace ado
