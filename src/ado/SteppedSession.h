#pragma once
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "ado/Session.h"
#include "ado/tsql/Program.h"

namespace ado {

// A session that runs translated batches step by step, as every provider does: each SQL step gets
// its share of the batch's values in order, and the steps that a backend has no statement for are
// carried out here alike for all providers: RAISERROR (a message at severity 10 and below, else the
// batch's error followed by the messages before it), SELECT @@IDENTITY (a one-row result holding
// LastIdentity), IF ... ELSE (the condition's values, then the chosen branch with its values; the
// other branch's values are passed over). Stored procedures provided in C++ are called from the
// registry on this session. A provider gives the backend's parts. One thread at a time.
class SteppedSession : public Session {
  public:
    BatchResult Execute(const tsql::Program& program, std::span<const automation::Variant> values) final;

  protected:
    // Calls the stored procedure of that name from the registry on this session (native error
    // 2812 when there is none); its failures become provider errors of this session.
    BatchResult CallRegisteredProcedure(std::string_view name, std::vector<ProcedureParameter>& parameters);

    // A statement, with exactly its own values; results and messages go to `out`.
    virtual void RunSql(const tsql::SqlStep& step, std::span<const automation::Variant> values,
                        BatchResult& out) = 0;
    // Whether an IF's condition (a query answering 1 or 0) holds.
    virtual bool RunCondition(const tsql::SqlStep& condition, std::span<const automation::Variant> values) = 0;
    virtual void SetIsolation(const tsql::SetIsolationStep& step) = 0;
    virtual void AlterColumn(const tsql::AlterColumnStep& step) = 0;

  private:
    void RunSteps(const tsql::Steps& steps, std::span<const automation::Variant> values, std::size_t& next,
                  BatchResult& out);
    void Raise(const tsql::RaiseErrorStep& step, BatchResult& out);
};

}  // namespace ado
