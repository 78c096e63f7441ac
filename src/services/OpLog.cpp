/*
 * Reads fields from a semicolon-separated descriptor and writes one operation-log entry through a
 * log server object. GetPropsItem searches a lowercased copy for "key=" at the start of a pair and
 * cuts the value from the unfolded text at the same offsets, so the value keeps its case.
 * WriteOpLog reads the descriptor once through Tolerant for the IP and machine name. It reads it
 * again for the log call itself and turns every failure into false.
 */
#include "services/OpLog.h"

#include "automation/ErrorRecord.h"
#include "automation/NoCase.h"
#include "automation/Object.h"
#include "complus/Activation.h"
#include "complus/ObjectContext.h"
#include "data/CDataSource.h"
#include "frame/CParse.h"

namespace dozud {

namespace {

constexpr std::string_view kLogServerProgId = "QAVBase.LogServer";

// Runs one step of the log with its failure ignored: the step's answer stays empty.
template <class Step>
std::string Tolerant(Step step) {
    // catch (...) swallows exceptions of every type, so any failing step yields "".
    try {
        return step();
    } catch (...) {
        return {};
    }
}

// True when the text before `at` is empty or ends with ";" followed only by blanks: whatever
// starts at `at` is the key of a pair.
bool StartsPair(std::string_view props, std::size_t at) {
    if (at == 0) return true;
    // Skips blanks leftward from just before the match; npos means only blanks precede it.
    const std::size_t before = props.find_last_not_of(' ', at - 1);
    return before == std::string_view::npos || props[before] == ';';
}

}  // namespace

std::string GetPropsItem(std::string_view key, std::string_view props) {
    if (props.empty()) return {};
    std::string text(props);
    if (text.back() != ';') text += ';';
    const std::string pattern = automation::LowerAscii(key) + "=";
    const std::string folded = automation::LowerAscii(text);
    // Searching on from at + 1 passes a match inside a longer key: in "XIP=5;IP=6" the first "ip="
    // follows "x" and is skipped, the second follows ";" and gives "6".
    for (std::size_t at = folded.find(pattern); at != std::string::npos; at = folded.find(pattern, at + 1)) {
        if (!StartsPair(folded, at)) continue;
        const std::size_t begin = at + pattern.size();
        return text.substr(begin, text.find(';', begin) - begin);
    }
    return {};
}

bool WriteOpLog(const CDataSource& dataSource, std::string_view code, std::int32_t kind,
                std::string_view text) {
    // Keeps the caller's pending error record across the calls below, whose failures are caught.
    const automation::ErrorRecordGuard keepPendingError;
    const auto propsString = [&] { return dataSource.Parse().PropsString(); };
    // When the descriptor cannot be read, props is empty and both lookups give "".
    const std::string props = Tolerant(propsString);
    const std::string ip = GetPropsItem("IP", props);
    const std::string machineName = GetPropsItem("MachineName", props);
    try {
        const automation::ObjectRef logServer = complus::CreateInCurrentContext(kLogServerProgId);
        // propsString runs a second time here, outside Tolerant, so a failure now is caught below
        // and answers false.
        automation::Args args{automation::Variant(propsString()), automation::Variant(code),
                              automation::Variant(kind),          automation::Variant(text),
                              automation::Variant(machineName),   automation::Variant(ip)};
        return logServer->Invoke("WriteLog", automation::InvokeKind::Method, args).ToBool();
    } catch (...) {
        return false;
    }
}

}  // namespace dozud
