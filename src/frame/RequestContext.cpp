/*
 * Implements the request context and the frame steps around each public method. Begin sets the
 * thread's error source from the class prefix and the method's suffix, casts the entry vote,
 * rebuilds the parser and data source from the caller's descriptor, and runs the access check when
 * the method's mask is nonzero. End casts the closing vote. The access check passes the source
 * that Enter has just set, so Enter must run first. Votes reach the current object context only
 * when there is one.
 */
#include "frame/RequestContext.h"

#include "automation/ComError.h"
#include "complus/Activation.h"
#include "complus/ObjectContext.h"
#include "data/CDataSource.h"
#include "frame/ErrorSource.h"

namespace dozud {

RequestContext::RequestContext() = default;

// The data source goes first, the parser second (members are destroyed in reverse order).
RequestContext::~RequestContext() = default;

// Each call replaces the previous parser and data source with fresh ones, and the old pair is
// released on reassignment. The data source is handed the same parser object, so the two share it.
void RequestContext::InitContext(std::string_view sDsn, bool readOnly) {
    parser_ = std::make_shared<CParse>();
    parser_->ParseString(sDsn);
    dataSource_ = std::make_shared<CDataSource>();
    dataSource_->SetParseObject(parser_);
    if (readOnly) dataSource_->SetbIsReadOnly(true);
}

namespace frame {

// Outside a runtime call (an object used directly from C++) there is no transaction to decide:
// votes have nothing to act on and host components are created plainly.
void CastVote(Vote vote) {
    complus::ObjectContext* context = complus::GetObjectContext();
    if (!context) return;
    switch (vote) {
        case Vote::SetComplete: context->SetComplete(); break;
        case Vote::SetAbort: context->SetAbort(); break;
        case Vote::None: break;
    }
}

void Enter(const MethodFrame& method, std::string_view classPrefix) {
    // An empty suffix leaves the thread's source from an earlier call in place. For example,
    // GetGroupCardItems reports under whatever source the last method set.
    if (!method.sourceSuffix.empty()) SetErrorSource(std::string(classPrefix) + std::string(method.sourceSuffix));
    CastVote(method.entryVote);
}

void CheckAccess(const CDataSource& dataSource, std::int32_t objectType, std::int32_t operation,
                 std::int32_t accessMask, const std::string& source) {
    automation::ObjectRef security = complus::CreateInCurrentContext("QAVBase.SecurityInfo");
    automation::Args args{automation::Variant(dataSource.Parse().PropsString()), automation::Variant(objectType),
                          automation::Variant(operation), automation::Variant(accessMask), automation::Variant(true),
                          automation::Variant(source)};
    // An exception from AccessCheck leaves Begin before the business work and before End's vote.
    // For Create and the other writing methods, SetAbort has already been cast at entry, so a
    // denied check leaves the vote at abort.
    security->Invoke("AccessCheck", automation::InvokeKind::Method, args);
}

void Begin(const MethodFrame& method, std::string_view classPrefix, RequestContext& context, std::string_view sDsn,
           bool readOnly) {
    Enter(method, classPrefix);
    context.InitContext(sDsn, readOnly);
    // A mask of 0, as GetGroupCardItems has, skips the security service entirely.
    if (method.accessMask != 0)
        CheckAccess(*context.DataSource(), kCardItemObjectType, kCardItemOperation, method.accessMask,
                    CurrentErrorSource());
}

void End(const MethodFrame& method) { CastVote(method.endVote); }

void NotImplemented(const MethodFrame& method, std::string_view classPrefix) {
    // The error source here is the prefix, a dot and the method name, not the source that Enter
    // set.
    throw automation::ComError(automation::E_NOTIMPL, std::string(classPrefix) + "." + std::string(method.method),
                               "Not implemented: " + std::string(classPrefix) + "." + std::string(method.method) +
                                   " has no business work in this build");
}

}  // namespace frame

}  // namespace dozud
