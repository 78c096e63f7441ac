/*
 * Checks that each host service is listed in the registration file with a library path containing
 * "suitehost", and that creating it by ProgID yields an object with the expected TypeName. A
 * second test drives an activated Loader only through PutProperty and Call and checks one
 * translated string.
 */
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "complus/Activation.h"
#include "complus/RegistrationFile.h"

namespace {

using automation::Variant;

struct Service {
    const char* progId;
    const char* typeName;
};

// gtest prints parameters through this overload, so reports show the ProgID rather than raw bytes.
void PrintTo(const Service& s, std::ostream* os) {
    *os << s.progId;
}

class ActivationTest : public ::testing::TestWithParam<Service> {};

// The build registers the host library; the runtime then makes each service by its ProgID.
TEST_P(ActivationTest, TheRuntimeMakesTheServiceByItsProgID) {
    const Service& s = GetParam();
    const auto entry = complus::RegistrationFile().Find(s.progId);
    // The message names the registry path, so a missing entry can be traced to the file that was
    // read.
    ASSERT_TRUE(entry.has_value()) << s.progId << " is not registered in " << complus::RegistryPath();
    EXPECT_NE(entry->library.find("suitehost"), std::string::npos) << entry->library;
    const automation::ObjectRef object = complus::CreateObject(s.progId);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->TypeName(), s.typeName);
}

INSTANTIATE_TEST_SUITE_P(Services, ActivationTest,
                         ::testing::Values(Service{"QAVBase.SecurityInfo", "SecurityInfo"},
                                           Service{"QAVBase.LogServer", "LogServer"},
                                           Service{"D5OREZUZAZU.Loader", "Loader"},
                                           Service{"RIRerurAzeruz.CheckADOError", "CheckADOError"},
                                           Service{"QAVBase.TakeNumber", "TakeNumber"},
                                           Service{"QAVBase.SystemProfile", "SystemProfile"},
                                           Service{"PeriodDate.clsPeriodDate", "clsPeriodDate"}));

TEST(ActivationByNameTest, AnActivatedLoaderTranslatesByLateBoundCalls) {
    const automation::ObjectRef loader = complus::CreateObject("D5OREZUZAZU.Loader");
    // Both properties are set before LoadString; with them the loader returns the English text
    // asserted below for the given string.
    loader->PutProperty("ResFileBaseName", Variant("orv"));
    loader->PutProperty("LanguageID", Variant("EN"));
    EXPECT_EQ(loader->Call("LoadString", {Variant("删除卡片自定义项目:")}).ToString(),
              "Deleted card custom item:");
}

}  // namespace
