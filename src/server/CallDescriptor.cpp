/*
 * Reads what a data source reports about itself and turns a session into the descriptor string
 * passed to the component on each call. OpenSource opens a connection only long enough to read the
 * provider's product name and version. BuildCallDescriptor later joins those values with the
 * session's user, the language and the peer address. Every text value goes through the descriptor
 * writer, so a value that it refuses stops the whole descriptor from being built.
 */
#include "server/CallDescriptor.h"

#include "ado/Connection.h"
#include "ado/ConnectionDescriptor.h"
#include "ado/Properties.h"
#include "ado/Property.h"
#include "automation/ComError.h"
#include "automation/NoCase.h"

namespace server {
namespace {

// Each value written so that the component's descriptor reader reads it back as it stands.
std::string DescriptorValue(const std::string& value) {
    // Any error the writer raises passes through to the caller of BuildCallDescriptor; nothing
    // here catches it.
    return ado::ConnectionDescriptor::WriteValue(value);
}

}  // namespace

OpenedSource OpenSource(const std::string& name, const std::string& connectString) {
    auto connection = ado::Connection::New();
    connection->Open(connectString);
    auto properties = connection->Properties();
    // Both properties are read while the connection is open, because the Properties collection
    // comes from the open connection.
    OpenedSource source{name, connectString, properties->Item("DBMS Name")->Value().ToString(),
                        properties->Item("DBMS Version")->Value().ToString()};
    connection->Close();
    return source;
}

std::string BuildCallDescriptor(const OpenedSource& source, const Session& session,
                                const std::string& language, const std::string& peer) {
    // Pairs are joined with ";" in a fixed order; UserID is written as a bare decimal number,
    // since it is an integer and never passes through the writer.
    return "ConnectString=" + DescriptorValue(source.connectString) +
           ";DBMS Name=" + DescriptorValue(source.dbmsName) +
           ";DBMS Version=" + DescriptorValue(source.dbmsVersion) + ";LANGUAGE=" + DescriptorValue(language) +
           ";UserName=" + DescriptorValue(session.userName) + ";UserID=" + std::to_string(session.userId) +
           ";MachineName=" + DescriptorValue(peer) + ";IP=" + DescriptorValue(peer);
}

// Returns the spelling from the list, not the caller's, so "cht" gives "CHT", and "fr" or "" gives
// an empty string.
std::string KnownLanguage(const std::string& code) {
    for (const char* known : {"CHS", "CHT", "EN"})
        if (automation::EqualsNoCase(code, known)) return known;
    return {};
}

}  // namespace server
