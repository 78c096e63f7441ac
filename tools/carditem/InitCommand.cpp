/*
 * Runs the init subcommand. It creates the suite's database and prints where it is, answering 0;
 * any exception becomes a JSON error line tagged carditem.init, answering 1.
 */
#include "InitCommand.h"

#include <ostream>

#include "JsonValues.h"
#include "automation/ComError.h"
#include "host/DatabaseSetup.h"

namespace carditem {

int RunInitCommand(const std::string& connectString, bool demo, std::ostream& out, std::ostream& err) {
    try {
        const std::string created = host::CreateSuiteDatabase(connectString, demo);
        out << "Created the suite's database " << created << (demo ? " with the demo company" : "") << "\n";
        return 0;
    } catch (...) {
        err << FailureToJson(std::current_exception(), "carditem.init") << "\n";
    }
    return 1;
}

}  // namespace carditem
