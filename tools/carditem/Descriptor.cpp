/*
 * Builds the semicolon-separated descriptor string that the component receives. It first picks the
 * connection string: an explicit one, else an SQLite path, else a default file. Every value passes
 * through ConnectionDescriptor::WriteValue, and one that the descriptor cannot carry becomes
 * E_INVALIDARG naming its option. The database is opened briefly to read the provider's name and
 * version. The finished descriptor, without UserID, is then handed to a security object to look up
 * the user's number, which is appended last.
 */
#include "Descriptor.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "ado/Connection.h"
#include "ado/ConnectionDescriptor.h"
#include "ado/ConnectionString.h"
#include "ado/Properties.h"
#include "automation/ComError.h"
#include "complus/Activation.h"

namespace carditem {

namespace {

// A value of the descriptor as the component reads it back; E_INVALIDARG naming `what` for one
// that no descriptor can carry.
std::string DescriptorValue(std::string_view what, const std::string& value) {
    try {
        return ado::ConnectionDescriptor::WriteValue(value);
    } catch (const ado::DescriptorError& e) {
        throw automation::ComError(automation::E_INVALIDARG, "carditem", std::string(what) + ": " + e.what());
    }
}

std::string ProgramFolder() {
    std::error_code ec;
    // /proc/self/exe links to the running program on Linux. If it cannot be read, the current
    // directory "." is used, so the default database becomes ./demo.db.
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

std::string HostName() {
    // The zeroed buffer and the size minus one keep a terminating zero even if the name is
    // truncated. If the call fails, "localhost" is used instead.
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string("localhost");
}

}  // namespace

std::string DefaultDatabasePath() {
    // An empty CARDITEM_DB counts as unset.
    if (const char* env = std::getenv("CARDITEM_DB"); env && *env) return env;
    return ProgramFolder() + "/demo.db";
}

std::string ConnectStringOf(const DescriptorOptions& options) {
    // An explicit connection string wins. Otherwise the path goes through
    // ConnectionString::WriteValue rather than being pasted in.
    if (!options.connectString.empty()) return options.connectString;
    const std::string path = options.dbPath.empty() ? DefaultDatabasePath() : options.dbPath;
    return "Provider=SQLite;Data Source=" + ado::ConnectionString::WriteValue(path);
}

std::string BuildDescriptor(const DescriptorOptions& options) {
    const std::string connectString = ConnectStringOf(options);
    // The caller's own values are checked before the database is touched.
    const std::string callerPairs = ";LANGUAGE=" + DescriptorValue("--lang", options.language) +
                                    ";UserName=" + DescriptorValue("--user", options.user);
    // Checked, like the caller's pairs, before Open, so a bad value fails without touching the
    // database.
    const std::string connectPair = "ConnectString=" + DescriptorValue("--connect", connectString);
    auto connection = ado::Connection::New();
    // The connection lives only long enough to read the two provider properties, and is closed
    // before the descriptor is assembled.
    connection->Open(connectString);
    auto properties = connection->Properties();
    const std::string dbmsName = properties->Item("DBMS Name")->Value().ToString();
    const std::string dbmsVersion = properties->Item("DBMS Version")->Value().ToString();
    connection->Close();

    // The pairs always appear in this order, and IP is always the loopback address.
    std::string descriptor = connectPair + ";DBMS Name=" + DescriptorValue("DBMS Name", dbmsName) +
                             ";DBMS Version=" + DescriptorValue("DBMS Version", dbmsVersion) + callerPairs +
                             ";MachineName=" + DescriptorValue("MachineName", HostName()) + ";IP=127.0.0.1";
    // The security service knows the user's number; an unknown user keeps 0, which it denies.
    std::int32_t userId = 0;
    try {
        automation::Args args{automation::Variant(descriptor)};
        // Only a ComError is turned into 0; any other exception from creating or calling the
        // security object leaves BuildDescriptor.
        userId = complus::CreateObject("QAVBase.SecurityInfo")
                     ->Invoke("GetCurrentUserID", automation::InvokeKind::Method, args)
                     .ToInt32();
    } catch (const automation::ComError&) {
        userId = 0;
    }
    // For example, an unknown user yields a descriptor ending in ";UserID=0".
    return descriptor + ";UserID=" + std::to_string(userId);
}

}  // namespace carditem
