#include "InitCommand.h"

#include <ostream>

#include "JsonValues.h"
#include "automation/ComError.h"
#include "host/DatabaseSetup.h"

namespace carditem {

int RunInitCommand(const std::string& connectString, bool demo, std::ostream& out, std::ostream& err) {
    try {
        const std::string created = host::CreateSuiteDatabase(connectString, demo);
        out << "Created the suite's database " << created << (demo ? " with the demo company" : "")
            << "\n";
        return 0;
    } catch (const automation::ComError& e) {
        err << ErrorToJson(e) << "\n";
    } catch (const std::exception& e) {
        err << ErrorToJson(automation::ComError(automation::E_FAIL, "carditem.init", e.what())) << "\n";
    }
    return 1;
}

}  // namespace carditem
