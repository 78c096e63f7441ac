#include "Descriptor.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "ado/Connection.h"
#include "ado/Properties.h"
#include "automation/ComError.h"
#include "complus/Activation.h"

namespace carditem {

namespace {

// A value of the descriptor between braces when it holds ";" (a braced value cannot hold "}").
std::string DescriptorValue(const std::string& value) {
    if (value.find('}') != std::string::npos)
        throw automation::ComError(automation::E_INVALIDARG, "carditem",
                                   "A descriptor value cannot contain '}': " + value);
    return value.find(';') != std::string::npos || value.find('{') == 0 ? "{" + value + "}" : value;
}

std::string ProgramFolder() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

std::string HostName() {
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string("localhost");
}

}  // namespace

std::string DefaultDatabasePath() {
    if (const char* env = std::getenv("CARDITEM_DB"); env && *env) return env;
    return ProgramFolder() + "/demo.db";
}

std::string ConnectStringOf(const DescriptorOptions& options) {
    if (!options.connectString.empty()) return options.connectString;
    const std::string path = options.dbPath.empty() ? DefaultDatabasePath() : options.dbPath;
    return "Provider=SQLite;Data Source=" + (path.find(';') != std::string::npos ? "{" + path + "}" : path);
}

std::string BuildDescriptor(const DescriptorOptions& options) {
    const std::string connectString = ConnectStringOf(options);
    auto connection = ado::Connection::New();
    connection->Open(connectString);
    auto properties = connection->Properties();
    const std::string dbmsName = properties->Item("DBMS Name")->Value().ToString();
    const std::string dbmsVersion = properties->Item("DBMS Version")->Value().ToString();
    connection->Close();

    std::string descriptor = "ConnectString=" + DescriptorValue(connectString) +
                             ";DBMS Name=" + DescriptorValue(dbmsName) + ";DBMS Version=" + DescriptorValue(dbmsVersion) +
                             ";LANGUAGE=" + DescriptorValue(options.language) +
                             ";UserName=" + DescriptorValue(options.user) + ";MachineName=" + DescriptorValue(HostName()) +
                             ";IP=127.0.0.1";
    // The security service knows the user's number; an unknown user keeps 0, which it denies.
    std::int32_t userId = 0;
    try {
        automation::Args args{automation::Variant(descriptor)};
        userId = complus::CreateObject("QAVBase.SecurityInfo")
                     ->Invoke("GetCurrentUserID", automation::InvokeKind::Method, args)
                     .ToInt32();
    } catch (const automation::ComError&) {
        userId = 0;
    }
    return descriptor + ";UserID=" + std::to_string(userId);
}

}  // namespace carditem
