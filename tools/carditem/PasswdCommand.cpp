/*
 * Runs the passwd subcommand. It reads one line from the input as the password and refuses an
 * empty one. It then prepares the server tables and stores the password for the user, printing a
 * confirmation and answering 0. A ComError or std::exception becomes a JSON error line on err,
 * answering 1.
 */
#include "PasswdCommand.h"

#include <istream>
#include <ostream>

#include "JsonValues.h"
#include "server/PasswordStore.h"
#include "server/ServerTables.h"

namespace carditem {

int RunPasswdCommand(const std::string& user, const std::string& connectString, std::istream& in,
                     std::ostream& out, std::ostream& err) {
    try {
        std::string password;
        std::getline(in, password);
        // Drops a trailing carriage return so that a CRLF line does not store the CR as part of
        // the password.
        if (!password.empty() && password.back() == '\r') password.pop_back();
        if (password.empty())
            throw automation::ComError(automation::E_INVALIDARG, "carditem.passwd",
                                       "No password: give it as one line on standard input");
        // Runs before the PasswordStore is built on the same connection string.
        server::EnsureServerTables(connectString);
        server::PasswordStore(connectString).SetPassword(user, password);
        out << "Stored the password of " << user << "\n";
        return 0;
    } catch (const automation::ComError& e) {
        err << ErrorToJson(e) << '\n';
    } catch (const std::exception& e) {
        err << ErrorToJson(automation::ComError(automation::E_FAIL, "carditem.passwd", e.what())) << '\n';
    }
    return 1;
}

}  // namespace carditem
