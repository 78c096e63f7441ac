#pragma once
#include <string>

namespace carditem {

// Where the command line's database is and who calls: the pieces of the connection descriptor.
struct DescriptorOptions {
    std::string dbPath;         // --db: an SQLite file
    std::string connectString;  // --connect: an ADO connection string (wins over dbPath)
    std::string user;           // --user
    std::string language;       // --lang
};

// The SQLite file used when neither --db nor --connect is given: $CARDITEM_DB, else demo.db next
// to the programs.
std::string DefaultDatabasePath();
// The ADO connection string of the options.
std::string ConnectStringOf(const DescriptorOptions& options);
// The descriptor handed to the component: ConnectString (braced), DBMS Name and Version as the
// provider reports them, LANGUAGE, UserName, UserID (looked up by name in the database; 0 when
// the user is unknown there), MachineName and IP.
std::string BuildDescriptor(const DescriptorOptions& options);

}  // namespace carditem
