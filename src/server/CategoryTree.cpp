#include "server/CategoryTree.h"

#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "automation/Object.h"
#include "complus/Activation.h"
#include "host/SuiteDatabase.h"

namespace server {

using automation::Variant;

namespace {

constexpr const char* kSource = "carditem.serve.categories";
constexpr std::int32_t kCardItemObjectType = 30;
constexpr std::int32_t kCardItemOperation = 2;
constexpr std::int32_t kReadMask = 0x200000;

void CheckReadRight(const std::string& descriptor) {
    automation::ObjectRef security = complus::CreateObject("QAVBase.SecurityInfo");
    automation::Args args{Variant(descriptor), Variant(kCardItemObjectType), Variant(kCardItemOperation),
                          Variant(kReadMask), Variant(true), Variant(std::string(kSource))};
    security->Invoke("AccessCheck", automation::InvokeKind::Method, args);
}

// Category ID → the items assigned to it in one assignment table, in item order.
std::map<std::int32_t, std::vector<std::int32_t>> Assignments(host::SuiteDatabase& db, const char* table) {
    std::map<std::int32_t, std::vector<std::int32_t>> items;
    const auto rows =
        db.Query(std::string("SELECT FGroupID, FFieldID FROM ") + table + " ORDER BY FGroupID, FFieldID");
    for (std::size_t row = 0; row < rows->RowCount(); ++row)
        items[rows->At(row, 0).ToInt32()].push_back(rows->At(row, 1).ToInt32());
    return items;
}

}  // namespace

std::string CategoryTreeJson(const std::string& connectString, const std::string& descriptor) {
    CheckReadRight(descriptor);
    host::SuiteDatabase db(connectString, kSource);
    const auto cards = Assignments(db, "T_FaGroupItem");
    const auto bills = Assignments(db, "T_FaDeviceGroupItem");
    const auto rows =
        db.Query("SELECT FID, FNumber, FName, FParentID, FLevel, FDetail FROM T_FaGroup ORDER BY FNumber");
    const auto itemsOf = [](const auto& assignments, std::int32_t id) {
        const auto it = assignments.find(id);
        return it == assignments.end() ? nlohmann::json::array() : nlohmann::json(it->second);
    };
    nlohmann::ordered_json categories = nlohmann::ordered_json::array();
    for (std::size_t row = 0; row < rows->RowCount(); ++row) {
        const std::int32_t id = rows->At(row, 0).ToInt32();
        categories.push_back({{"id", id},
                              {"number", rows->At(row, 1).ToString()},
                              {"name", rows->At(row, 2).ToString()},
                              {"parentId", rows->At(row, 3).ToInt32()},
                              {"level", rows->At(row, 4).ToInt32()},
                              {"detail", rows->At(row, 5).ToBool()},
                              {"cardItems", itemsOf(cards, id)},
                              {"billItems", itemsOf(bills, id)}});
    }
    return nlohmann::ordered_json{{"categories", categories}}.dump(-1, ' ', false,
                                                                    nlohmann::json::error_handler_t::replace);
}

}  // namespace server
