/*
 * Opens a connection, executes the batch and walks its recordsets through NextRecordset. The JSON
 * text is built by hand as a string, with each field value rendered by ToJson. For example, a
 * batch of one row query and one empty query prints [[{"a":1}],[]].
 */
#include "SqlCommand.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "JsonValues.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "automation/ComError.h"

namespace carditem {

int RunSqlCommand(const std::string& connectString, const std::string& text, std::ostream& out,
                  std::ostream& err) {
    try {
        auto connection = ado::Connection::New();
        connection->Open(connectString);
        std::string json = "[";
        bool firstResult = true;
        for (auto rs = connection->Execute(text); rs; rs = rs->NextRecordset()) {
            // The first recordset that is not open ends the walk, so it and any recordset after it
            // add nothing.
            if (rs->State() != ado::adStateOpen) break;
            json += firstResult ? "[" : ",[";
            firstResult = false;
            const auto& fields = rs->Fields();
            bool firstRow = true;
            for (; !rs->Eof(); rs->MoveNext()) {
                json += firstRow ? "{" : ",{";
                firstRow = false;
                for (std::int32_t i = 0; i < fields->Count(); ++i) {
                    const auto& field = fields->Item(automation::Variant(i));
                    if (i) json += ",";
                    // Field names are escaped through nlohmann with the replace handler, so
                    // invalid UTF-8 becomes U+FFFD instead of throwing.
                    json += nlohmann::json(field->Name())
                                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                            ":" + ToJson(field->Value());
                }
                json += "}";
            }
            json += "]";
        }
        json += "]";
        connection->Close();
        out << json << "\n";
        return 0;
    } catch (...) {
        err << FailureToJson(std::current_exception(), "carditem.sql") << "\n";
        return 1;
    }
}

}  // namespace carditem
