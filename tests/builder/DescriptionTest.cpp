// Set-up of the command builder: descriptions with the catalogue's types, the presence rule, and
// the checks of CheckFields.
#include "BuilderFixture.h"
#include "frame/ErrorNumbers.h"

namespace buildertest {
namespace {

using automation::NamedValues;

// Builds a builder on T_Item with no field described, so each test describes exactly the fields it
// checks.
class BuilderDescriptionTest : public BuilderTest {
  protected:
    // Passing no container leaves the builder's own Fields as they are, which the Create test
    // below relies on.
    std::unique_ptr<dozud::CommandBuilder> Builder(const automation::Ref<NamedValues>& values = nullptr) {
        auto builder = std::make_unique<dozud::CommandBuilder>();
        builder->InitClassDataEnv(dataSource);
        builder->Create("T_Item", values);
        return builder;
    }
};

TEST_F(BuilderDescriptionTest, DescriptionsCarryWhatTheCatalogueMakesOfTheirType) {
    struct Case {
        const char* name;
        std::int32_t dataType, size;
        std::int32_t actualType, actualSize, bindType;
    };
    // Each case is what the fixture's catalogue row makes of its type: FAmount's type 14 finds
    // actual and bind type 131 and no fixed size, so the declared 18 is kept; FType's type 3 has
    // the fixed size 4; FHuge asks for 9000 where varchar allows at most 8000, so all three stay
    // 0.
    const Case cases[] = {
        {"FShowName", 200, 80, 200, 80, 200},  // no fixed size: the declared size
        {"FType", 3, 0, 3, 4, 3},              // the catalogue's fixed size
        {"FAmount", 14, 18, 131, 18, 131},     // another actual type
        {"FDate", 7, 0, 135, 16, 135},
        {"FHuge", 200, 9000, 0, 0, 0},  // beyond the type's largest precision: nothing set
    };
    auto builder = Builder();
    // Every field is described as required with neither value nor default, which the Required and
    // Default checks below rely on.
    for (const Case& c : cases) builder->DescribField(c.name, c.dataType, c.size, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dozud::FieldDescription d;
        // A failed lookup would leave d as the previous case left it, so this case stops there.
        ASSERT_TRUE(builder->FindFieldDescription(c.name, d));
        EXPECT_EQ(d.Name, c.name);
        EXPECT_EQ(d.DataType, c.dataType);
        EXPECT_EQ(d.Size, c.size);
        EXPECT_EQ(d.ActualType, c.actualType);
        EXPECT_EQ(d.ActualSize, c.actualSize);
        EXPECT_EQ(d.BindType, c.bindType);
        EXPECT_TRUE(d.Required);
        EXPECT_TRUE(d.Default.IsEmpty());
    }
}

TEST_F(BuilderDescriptionTest, FindFieldDescriptionIgnoresCaseTakesTheFirstAndLeavesTheRecordWhenAbsent) {
    auto builder = Builder();
    builder->DescribField("FShowName", 200, 80, false);
    // The second description differs only in the case of its name, its size of 40 and a default,
    // so the size of 80 read back shows that the first description wins.
    builder->DescribField("FSHOWNAME", 200, 40, true, Variant(), Variant("x"));

    dozud::FieldDescription d;
    ASSERT_TRUE(builder->FindFieldDescription("fshowname", d));
    EXPECT_EQ(d.Name, "FShowName");
    EXPECT_EQ(d.Size, 80);

    // Marking the record before a failed lookup shows that a miss writes nothing into it.
    d.Name = "kept";
    EXPECT_FALSE(builder->FindFieldDescription("FNothing", d));
    EXPECT_EQ(d.Name, "kept");
    EXPECT_EQ(d.Size, 80);
}

TEST_F(BuilderDescriptionTest, DescribingWithAValueStoresItAndTheCallersContainerNeverChanges) {
    const auto callers = NamedValues::New();
    callers->SetValue("FType", Variant("12"));
    auto builder = Builder(callers);
    builder->DescribField("FShowName", 200, 80, false, Variant("Supplier"));
    builder->DescribField("FType", 3, 0, false);
    builder->DescribParam("PID", 3, 0, Int(7));
    // Not a creation, so no defaults are filled; the check converts the text "12" to the integer
    // 12 that FType's int type needs.
    builder->CheckFields(false);

    EXPECT_EQ(builder->Fields()->Value("FShowName"), Variant("Supplier"));
    EXPECT_EQ(builder->Fields()->Value("FType"), Int(12));
    EXPECT_EQ(builder->Params()->Value("PID"), Int(7));
    // The conversion happened on the builder's own copy: the caller's container still holds its
    // one entry as text.
    EXPECT_EQ(callers->Count(), 1);
    EXPECT_EQ(callers->Value("FType"), Variant("12"));
}

TEST_F(BuilderDescriptionTest, CreateWithoutValuesKeepsTheFields) {
    auto builder = Builder();
    builder->Fields()->SetValue("FType", Int(1));
    builder->Create("T_Item");
    EXPECT_EQ(builder->Fields()->Value("FType"), Int(1));
}

// FOther is present but never described, so it alone never makes the fields dirty.
TEST_F(BuilderDescriptionTest, OnlyDescribedEntriesMakeTheFieldsDirty) {
    const auto values = NamedValues::New();
    values->SetValue("FOther", Variant("not described"));
    auto builder = Builder(values);
    EXPECT_FALSE(builder->IsFieldsDirty());  // no description at all
    builder->DescribField("FShowName", 200, 80, true, Variant::Missing(), Variant("default"));
    builder->DescribField("FType", 3, 0, false);
    EXPECT_FALSE(builder->IsFieldsDirty());

    builder->CheckFields(false);  // changes nothing: no described field is present
    // The count stays 1 because FShowName's default is filled only on creation.
    EXPECT_EQ(builder->Fields()->Count(), 1);

    // The lower-case name still matches FType, and a Null counts as present, so the fields are now
    // dirty.
    builder->Fields()->SetValue("ftype", Variant::Null());
    EXPECT_TRUE(builder->IsFieldsDirty());
}

TEST_F(BuilderDescriptionTest, CheckFieldsOnCreationFillsDefaultsAndRefusesMissingRequiredFields) {
    const auto values = NamedValues::New();
    values->SetValue("FNote", Variant());  // present but Empty, not required
    auto builder = Builder(values);
    builder->DescribField("FShowName", 200, 80, true, Variant::Missing(), Variant("(new)"));
    builder->DescribField("FType", 3, 0, false);
    builder->DescribField("FNote", 200, 255, false);

    // On creation FShowName, required and absent, takes its default; FType, absent and not
    // required, stays absent; FNote, present but Empty, becomes Null.
    builder->CheckFields(true);
    EXPECT_EQ(builder->Fields()->Value("FShowName"), Variant("(new)"));
    EXPECT_FALSE(builder->Fields()->Lookup("FType"));  // absent and not required: stays absent
    EXPECT_TRUE(builder->Fields()->Value("FNote").IsNull());

    builder->DescribField("FSize", 3, 0, true);  // required, no default
    // FSize is required, absent and has no default, so creation is refused before any value for it
    // exists.
    const ComError e = RaisedBy([&] { builder->CheckFields(true); });
    EXPECT_EQ(e.Number(), dozud::errFieldRequired);
    EXPECT_EQ(e.Source(), "DURER.CommandBuilder.CheckFields");
    EXPECT_EQ(e.Description(), "");

    // The same absent FSize raises nothing when the call is not a creation.
    builder->CheckFields(false);  // not a creation: absent required fields are no matter
}

TEST_F(BuilderDescriptionTest, CheckFieldsAppliesRequiredOnUpdateAndKeepsWhatItNormalisedBeforeAFailure) {
    const auto values = NamedValues::New();
    values->SetValue("FType", Variant("12"));
    values->SetValue("FShowName", Variant(""));
    auto builder = Builder(values);
    builder->DescribField("FType", 3, 0, false);
    builder->DescribField("FShowName", 200, 80, true);

    // On update an empty text in a required field is refused by the variant check, which names the
    // field in its description.
    const ComError e = RaisedBy([&] { builder->CheckFields(false); });
    EXPECT_EQ(e.Number(), dozud::errFieldRequired);
    EXPECT_EQ(e.Source(), "DURER.Globals.CheckVariant");
    EXPECT_EQ(e.Description(), "Variable ='FShowName'");
    // FType was described before FShowName, and its conversion to 12 stays in Fields after the
    // failure.
    EXPECT_EQ(builder->Fields()->Value("FType"), Int(12));
}

// Types 14, 131 and 20 carry their values as text: 12.5 becomes "12.5" and the 64-bit 5000000000
// becomes "5000000000".
TEST_F(BuilderDescriptionTest, ColumnsThatCarryTheirValuesAsTextAreConvertedToText) {
    const auto values = NamedValues::New();
    values->SetValue("FAmount", Variant(12.5));
    values->SetValue("FCount", Int(7));
    values->SetValue("FBig", Variant(std::int64_t{5000000000}));
    auto builder = Builder(values);
    builder->DescribField("FAmount", 14, 18, false);
    builder->DescribField("FCount", 131, 10, false);
    builder->DescribField("FBig", 20, 0, false);
    builder->CheckFields(false);
    EXPECT_EQ(builder->Fields()->Value("FAmount"), Variant("12.5"));
    EXPECT_EQ(builder->Fields()->Value("FCount"), Variant("7"));
    EXPECT_EQ(builder->Fields()->Value("FBig"), Variant("5000000000"));
}

TEST_F(BuilderDescriptionTest, CommandTimeoutNeedsCreateAndIsTheCommands) {
    dozud::CommandBuilder builder;
    builder.InitClassDataEnv(dataSource);
    // Before Create there is no command, so reading the time-out raises errObjectNotSet; after
    // Create it starts at 30.
    EXPECT_EQ(RaisedBy([&] { builder.CommandTimeout(); }).Number(), automation::errObjectNotSet);
    builder.Create("T_Item");
    EXPECT_EQ(builder.CommandTimeout(), 30);
    builder.SetCommandTimeout(15);
    EXPECT_EQ(builder.CommandTimeout(), 15);
}

TEST_F(BuilderDescriptionTest, DescribingNeedsTheDataSource) {
    dozud::CommandBuilder builder;
    // Create with a connection string works without InitClassDataEnv, but describing then has no
    // data source to read the catalogue from.
    builder.Create("T_Item", nullptr, Variant(db.ConnectString()));
    const ComError e = RaisedBy([&] { builder.DescribField("FType", 3, 0, false); });
    EXPECT_EQ(e.Number(), automation::errObjectNotSet);
    // The description names the field whose description failed.
    EXPECT_NE(e.Description().find("FType"), std::string::npos);
}

}  // namespace
}  // namespace buildertest
