/*
 * Fills the error record from a raised ComError, and keeps one record per thread through a
 * thread-local static.
 */
#include "automation/ErrorRecord.h"

namespace automation {

void ErrorRecord::Set(const ComError& e) {
    Number = e.Number();
    Source = e.Source();
    Description = e.Description();
    HelpFile = e.HelpFile();
    HelpContext = e.HelpContext();
}

ErrorRecord& ErrorRecord::Current() {
    thread_local ErrorRecord record;
    return record;
}

}  // namespace automation
