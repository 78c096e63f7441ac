#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "frame/CParse.h"
#include "frame/MethodFrame.h"

namespace dozud {

class CDataSource;

// The request context of a public object: the parsed descriptor of the current call and its data
// source, which refers to the same parser. Replaced by every call (InitContext); destroyed data
// source first, parser second. Owned by one public object, used on its thread.
class RequestContext {
public:
    RequestContext();
    ~RequestContext();
    RequestContext(const RequestContext&) = delete;
    RequestContext& operator=(const RequestContext&) = delete;

    // A new parser for `sDsn`, then a new data source bound to it; read-only data sources open
    // connections that read uncommitted data.
    void InitContext(std::string_view sDsn, bool readOnly);

    const std::shared_ptr<CParse>& Parser() const { return parser_; }
    const std::shared_ptr<CDataSource>& DataSource() const { return dataSource_; }

private:
    std::shared_ptr<CParse> parser_;
    std::shared_ptr<CDataSource> dataSource_;
};

// The steps of the frame that surround every public method's business work.
namespace frame {

// Steps 1 to 4 of a method's frame: error source, entry vote, InitContext, and the access check
// when the method has one (object type 30, operation 2, the method's mask, the current source).
void Begin(const MethodFrame& method, std::string_view classPrefix, RequestContext& context, std::string_view sDsn,
           bool readOnly);
// The last step: the method's end vote, if it has one.
void End(const MethodFrame& method);

// Step 1 and 2: sets the thread's error source (unless the suffix is empty) and casts the entry vote.
void Enter(const MethodFrame& method, std::string_view classPrefix);
// Casts a vote on the current object context.
void CastVote(Vote vote);
// The access check: creates the security service "QAVBase.SecurityInfo" inside the current
// context and calls its "AccessCheck" by name with the descriptor, the object type, the operation
// and the mask (by reference), true, and the source (by reference). It raises when access is
// denied.
void CheckAccess(const CDataSource& dataSource, std::int32_t objectType, std::int32_t operation,
                 std::int32_t accessMask, const std::string& source);
// The error that a method whose business work is still to be built ends with, after its frame.
[[noreturn]] void NotImplemented(const MethodFrame& method, std::string_view classPrefix);

}  // namespace frame

}  // namespace dozud
