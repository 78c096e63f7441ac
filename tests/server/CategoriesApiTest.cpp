// GET /v1/categories of a real `carditem serve` over the demo company: the tree with the items each
// category holds itself, as the assignment tables hold them, and the read right it requires.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "ServedDemo.h"

namespace {

using servertest::ApiClient;
using servertest::HttpAnswer;
using Json = nlohmann::json;

// Fixture parameterised on itself, so this suite gets its own demo database and `carditem serve`,
// shared by its three tests.
class CategoriesApiTest : public servertest::ServedDemoSuite<CategoriesApiTest> {
  protected:
    static void SetUpTestSuite() {
        // The lambda runs on the scratch database before the server is started, so the guest row
        // and its password already exist when the server first serves. An ASSERT failure inside it
        // leaves only the lambda.
        StartServer([](testsupport::ScratchDatabase& database) {
            // A third user with a password and no rights at all.
            database.Run(
                "INSERT INTO t_User (FUserID, FName, FDescription, FAdministrator) VALUES (9, 'guest', 'g', "
                "0)");
            // The password reaches `carditem passwd` on standard input, ended by a newline.
            const auto passwd = servertest::RunCarditem(
                {"passwd", "guest", "--connect", database.ConnectString()}, "guest pass 3\n");
            ASSERT_EQ(passwd.exitCode, 0) << passwd.err;
        });
    }

    // Uses a fresh httplib client per request so the bearer header goes only on this GET. A failed
    // connection gives the default HttpAnswer, with status 0 and an empty body.
    HttpAnswer Categories(const std::string& token) {
        httplib::Client http(server_->Url());
        auto answer = http.Get("/v1/categories", {{"Authorization", "Bearer " + token}});
        return answer ? HttpAnswer{answer->status, answer->body} : HttpAnswer{};
    }
    // Linear search by the "number" string. When nothing matches it records a non-fatal failure
    // and returns an empty object, so the caller's following at() lookups throw and gtest reports
    // the test as failed.
    static Json ByNumber(const Json& tree, const std::string& number) {
        for (const auto& category : tree.at("categories"))
            if (category.at("number") == number) return category;
        ADD_FAILURE() << "no category " << number;
        return Json::object();
    }
};

TEST_F(CategoriesApiTest, TheTreeListsEachCategoryWithTheItemsItHoldsItself) {
    const HttpAnswer answer = Categories(client_->Login("admin", servertest::kAdminPassword));
    ASSERT_EQ(answer.status, 200) << answer.body;
    const Json tree = Json::parse(answer.body);
    // The demo company has 16 categories. The first and last numbers show that the list is sorted
    // by number.
    ASSERT_EQ(tree.at("categories").size(), 16u);
    EXPECT_EQ(tree.at("categories").front().at("number"), "01");  // in the order of the numbers
    EXPECT_EQ(tree.at("categories").back().at("number"), "04.01.002");
    // Per row: parent 0 marks a top-level category, and level is the count of dot-separated parts,
    // so "01.02.001" is level 3. The two lists hold only what is assigned to that category
    // directly.
    const struct {
        std::string number, name;
        int id, parent, level;
        bool detail;
        std::vector<int> cardItems, billItems;
    } cases[] = {
        {"01", "房屋及建筑物", 1, 0, 1, false, {9}, {}},
        {"01.02", "非生产用房", 3, 1, 2, false, {}, {}},
        {"01.02.001", "办公楼", 4, 3, 3, true, {10}, {}},
        {"02", "机器设备", 6, 0, 1, false, {5, 6, 8}, {1, 2, 7}},
        {"02.01.001", "金属切削机床", 8, 7, 3, true, {7}, {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const Json category = ByNumber(tree, c.number);
        EXPECT_EQ(category.at("id"), c.id);
        EXPECT_EQ(category.at("name"), c.name);
        EXPECT_EQ(category.at("parentId"), c.parent);
        EXPECT_EQ(category.at("level"), c.level);
        EXPECT_EQ(category.at("detail"), c.detail);
        EXPECT_EQ(category.at("cardItems").get<std::vector<int>>(), c.cardItems);
        EXPECT_EQ(category.at("billItems").get<std::vector<int>>(), c.billItems);
    }
}

// Assigns card item 12 to group 3 ("01.02") and checks that the child "01.02.001" still lists only
// its own item 10. The deletion at the end returns "01.02" to an empty list, the state the first
// test expects on the shared database.
TEST_F(CategoriesApiTest, AnAssignmentShowsInTheTreeOnlyWhereItWasMade) {
    const std::string admin = client_->Login("admin", servertest::kAdminPassword);
    const std::string assignment =
        R"([{"FGroupID":3,"FFieldId":12,"FGroupName":"非生产用房","FShowName":"x"}])";
    ASSERT_EQ(client_->Call(admin, "CardItemUpdate", "CreateGroupItem", assignment).status, 200);
    Json tree = Json::parse(Categories(admin).body);
    EXPECT_EQ(ByNumber(tree, "01.02").at("cardItems"), Json::array({12}));
    EXPECT_EQ(ByNumber(tree, "01.02.001").at("cardItems"), Json::array({10}));  // inherits, holds not

    ASSERT_EQ(client_->Call(admin, "CardItemUpdate", "DeleteGroupItem", assignment).status, 200);
    tree = Json::parse(Categories(admin).body);
    EXPECT_EQ(ByNumber(tree, "01.02").at("cardItems"), Json::array());
}

TEST_F(CategoriesApiTest, TheReadRightOfCardItemsIsRequired) {
    const std::string clerk = client_->Login("clerk", servertest::kClerkPassword);
    const HttpAnswer read = Categories(clerk);  // the clerk holds the read right only
    ASSERT_EQ(read.status, 200) << read.body;
    // The clerk holds the read right only, so all three maintenance flags are false.
    EXPECT_EQ(Json::parse(read.body).at("rights"),
              Json::parse(R"({"create":false,"update":false,"delete":false})"));
    EXPECT_EQ(Json::parse(Categories(client_->Login("admin", servertest::kAdminPassword)).body).at("rights"),
              Json::parse(R"({"create":true,"update":true,"delete":true})"));
    // A right granted in part counts for what it grants.
    database_->Run("UPDATE t_UserRight SET FAccessMask = 2097152 + 4194304 WHERE FUserID = 2");
    // With 4194304 added to the clerk's mask only "update" turns true. The next statement puts the
    // mask back to 2097152 alone, so the other tests see the clerk as before.
    EXPECT_EQ(Json::parse(Categories(clerk).body).at("rights"),
              Json::parse(R"({"create":false,"update":true,"delete":false})"));
    database_->Run("UPDATE t_UserRight SET FAccessMask = 2097152 WHERE FUserID = 2");

    // The guest has a password but no rights at all. It gets 403, whose description names
    // 0x200000, which is 2097152, the clerk's read mask.
    const HttpAnswer guest = Categories(client_->Login("guest", "guest pass 3"));
    EXPECT_EQ(guest.status, 403) << guest.body;
    const Json error = Json::parse(guest.body).at("error");
    EXPECT_EQ(error.at("status"), "0x80070005");
    EXPECT_NE(error.at("description").get<std::string>().find("0x200000"), std::string::npos) << guest.body;

    // An empty token, a malformed one and one of a real token's length (43 characters) are all
    // refused with 401 before any right is checked.
    for (const std::string& token : {std::string(), std::string("not-a-token"), std::string(43, 'A')}) {
        SCOPED_TRACE(token);
        EXPECT_EQ(Categories(token).status, 401);
    }
    // The route takes no other method.
    EXPECT_EQ(client_->Post("/v1/categories", "{}", clerk).status, 404);
}

}  // namespace
