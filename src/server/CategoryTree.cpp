/*
 * Builds the JSON category tree of one data source for a caller whose rights the security service
 * checks first. HasRight asks the service about one right on card items. Assignments maps each
 * category to the items one assignment table gives it. CategoryTreeJson asks for the read right
 * first and lets a denial escape. Only after that does it open the database, read both assignment
 * tables and the category rows, and join them by category ID. The three change rights are asked
 * without raising, so each one only sets a flag in the answer.
 */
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
constexpr std::int32_t kCreateMask = 0x20000;
constexpr std::int32_t kUpdateMask = 0x400000;
constexpr std::int32_t kDeleteMask = 0x10000;

// Whether the security service grants the descriptor's user `mask` on card items; raises its
// denial instead when `raise`.
bool HasRight(const std::string& descriptor, std::int32_t mask, bool raise) {
    // A new security object is created for each check, so four calls to CategoryTreeJson's checks
    // create four objects.
    automation::ObjectRef security = complus::CreateObject("QAVBase.SecurityInfo");
    automation::Args args{
        Variant(descriptor), Variant(kCardItemObjectType), Variant(kCardItemOperation), Variant(mask),
        Variant(raise),      Variant(std::string(kSource))};
    // With raise false a denied right comes back as false; with raise true the service raises its
    // denial instead of returning.
    return security->Invoke("AccessCheck", automation::InvokeKind::Method, args).ToBool();
}

// Category ID → the items assigned to it in one assignment table, in item order.
std::map<std::int32_t, std::vector<std::int32_t>> Assignments(host::SuiteDatabase& db, const char* table) {
    // std::map keeps the categories sorted by ID. The query's ORDER BY keeps each category's items
    // in ascending item ID.
    std::map<std::int32_t, std::vector<std::int32_t>> items;
    const auto rows =
        db.Query(std::string("SELECT FGroupID, FFieldID FROM ") + table + " ORDER BY FGroupID, FFieldID");
    for (std::size_t row = 0; row < rows->RowCount(); ++row)
        items[rows->At(row, 0).ToInt32()].push_back(rows->At(row, 1).ToInt32());
    return items;
}

}  // namespace

std::string CategoryTreeJson(const std::string& connectString, const std::string& descriptor) {
    // The result is ignored: a denial is raised as an exception here, before the database is
    // opened, so a caller without the read right causes no query.
    HasRight(descriptor, kReadMask, true);
    const nlohmann::ordered_json rights{{"create", HasRight(descriptor, kCreateMask, false)},
                                        {"update", HasRight(descriptor, kUpdateMask, false)},
                                        {"delete", HasRight(descriptor, kDeleteMask, false)}};
    host::SuiteDatabase db(connectString, kSource);
    const auto cards = Assignments(db, "T_FaGroupItem");
    const auto bills = Assignments(db, "T_FaDeviceGroupItem");
    const auto rows =
        db.Query("SELECT FID, FNumber, FName, FParentID, FLevel, FDetail FROM T_FaGroup ORDER BY FNumber");
    // A category with no rows in the table gets an empty array, not null; for example, a category
    // with no row in T_FaGroupItem answers "cardItems": [].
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
    // error_handler_t::replace puts the replacement character in place of invalid UTF-8 in names,
    // instead of letting dump throw.
    return nlohmann::ordered_json{{"categories", categories}, {"rights", rights}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace server
