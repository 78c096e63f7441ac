/*
 * Implements the call subcommand. It maps the class name to a ProgID and creates the object
 * through the runtime. It then invokes the method with the descriptor as the first argument,
 * followed by the JSON-decoded arguments. On success it prints one JSON line with the result and
 * every by-reference parameter's value. Any exception becomes the JSON error line on err and exit
 * code 1.
 */
#include "CallCommand.h"

#include "JsonValues.h"
#include "automation/NoCase.h"
#include "automation/Object.h"
#include "complus/Activation.h"

namespace carditem {

using namespace automation;

namespace {

// Only the two short names are mapped, compared case-insensitively; any other name is passed
// through unchanged as a ProgID.
std::string ProgIdOf(const std::string& className) {
    if (EqualsNoCase(className, "CardItemInfo")) return "DOZUDCardItem.CardItemInfo";
    if (EqualsNoCase(className, "CardItemUpdate")) return "DOZUDCardItem.CardItemUpdate";
    return className;
}

Variant ParseArgument(const std::string& text, std::size_t position) {
    // position only labels the argument in error messages.
    return FromJson(ParseJson(text, "argument " + std::to_string(position)));
}

std::string JsonKey(const std::string& name) {
    // Dumping a JSON string gives the name quoted and escaped, ready to use as an object key.
    return nlohmann::json(name).dump();
}

}  // namespace

int RunCallCommand(const std::string& className, const std::string& method, const std::string& descriptor,
                   const std::vector<std::string>& jsonArgs, std::ostream& out, std::ostream& err) {
    try {
        ObjectRef object = complus::CreateObject(ProgIdOf(className));
        Args args{Variant(descriptor)};
        // The descriptor is argument 1, so the first JSON argument is numbered 2 in error
        // messages.
        for (std::size_t i = 0; i < jsonArgs.size(); ++i) args.push_back(ParseArgument(jsonArgs[i], i + 2));
        const Variant result = object->Invoke(method, InvokeKind::Method, args);

        std::string text = "{\"result\":" + ToJson(result) + ",\"byref\":{";
        // When the dispatch information has no such method, byref stays {}.
        if (const MemberInfo* member = object->Dispatch().Find(method, InvokeKind::Method)) {
            bool first = true;
            // params[i] pairs with args[i] because the descriptor fills both slot 0s. args is read
            // after Invoke, and the loop stops at the shorter of the two lists.
            for (std::size_t i = 0; i < member->params.size() && i < args.size(); ++i) {
                if (!member->params[i].byRef) continue;
                if (!first) text += ',';
                first = false;
                text += JsonKey(member->params[i].name) + ":" + ToJson(args[i]);
            }
        }
        text += "}}";
        out << text << '\n';
        return 0;
    } catch (...) {
        err << FailureToJson(std::current_exception(), "carditem") << '\n';
        return 1;
    }
}

}  // namespace carditem
