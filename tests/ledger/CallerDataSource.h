#pragma once
// The data source a ledger routine's caller hands it: bound to the caller's descriptor, as the
// frame of a public method builds it.
#include <memory>
#include <string>

#include "data/CDataSource.h"
#include "frame/CParse.h"

namespace ledgertest {

inline dozud::CDataSource CallerDataSource(const std::string& sDsn) {
    auto parse = std::make_shared<dozud::CParse>();
    parse->ParseString(sDsn);
    dozud::CDataSource ds;
    ds.SetParseObject(std::move(parse));
    return ds;
}

}  // namespace ledgertest
