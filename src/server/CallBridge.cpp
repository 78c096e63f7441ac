/*
 * Calls a method of a COM component on behalf of a JSON request and turns the outcome into an HTTP
 * status and a JSON body. ReachableProgId limits the callable classes to two card item ProgIDs.
 * CallComponent converts the arguments with the codec, creates the object, checks the method and
 * writes the result with the by-reference parameters after the call.
 */
#include "server/CallBridge.h"

#include "automation/NoCase.h"
#include "automation/Object.h"
#include "complus/Activation.h"
#include "server/ErrorStatus.h"

namespace server {

using namespace automation;

// A name matches a full ProgID or the part after its first dot, without regard to case:
// "carditeminfo" gives "DOZUDCardItem.CardItemInfo". Any other name gives nullopt.
std::optional<std::string> ReachableProgId(const std::string& className) {
    for (const char* progId : {"DOZUDCardItem.CardItemInfo", "DOZUDCardItem.CardItemUpdate"}) {
        const std::string_view shortName =
            std::string_view(progId).substr(std::string_view(progId).find('.') + 1);
        if (EqualsNoCase(className, progId) || EqualsNoCase(className, shortName)) return std::string(progId);
    }
    return std::nullopt;
}

CallAnswer CallComponent(const std::string& progId, const std::string& method, const std::string& descriptor,
                         const nlohmann::ordered_json& args, const ValueCodec& codec) {
    // The descriptor always goes first, ahead of the JSON arguments, so values[i] is paired with
    // params[i] below.
    Args values{Variant(descriptor)};
    try {
        for (const auto& arg : args) values.push_back(codec.fromJson(arg));
    } catch (const ComError& e) {
        // A conversion failure answers 400 before any object is created.
        return {400, codec.errorToJson(e)};
    }
    try {
        ObjectRef object = complus::CreateObject(progId);
        const MemberInfo* member = object->Dispatch().Find(method, InvokeKind::Method);
        // A name that exists but is not a method (a property, for instance) also answers 404.
        if (!member || member->kind != InvokeKind::Method)
            return {404, codec.errorToJson(ComError(DISP_E_UNKNOWNNAME, progId,
                                                    "The class " + progId + " has no method " + method))};
        const Variant result = object->Invoke(method, InvokeKind::Method, values);
        std::string body = "{\"result\":" + codec.toJson(result) + ",\"byref\":{";
        bool first = true;
        // The loop stops at the shorter of the declared parameters and the passed values. Only
        // by-reference ones are listed, each keyed by its name, which dump escapes as JSON.
        for (std::size_t i = 0; i < member->params.size() && i < values.size(); ++i) {
            if (!member->params[i].byRef) continue;
            if (!first) body += ',';
            first = false;
            body += nlohmann::json(member->params[i].name).dump() + ":" + codec.toJson(values[i]);
        }
        body += "}}";
        return {200, std::move(body)};
    } catch (const ComError& e) {
        // HttpStatusOf chooses the status for component errors; any other exception answers 500 as
        // E_FAIL with its message.
        return {HttpStatusOf(e), codec.errorToJson(e)};
    } catch (const std::exception& e) {
        return {500, codec.errorToJson(ComError(E_FAIL, progId, e.what()))};
    }
}

}  // namespace server
