/*
 * Builds a Lamp object whose dispatch table comes entirely from the typed Property and Method
 * helpers, then drives it through Invoke, GetProperty and Call to check what those helpers
 * generate. Gets turn C++ results into Variants, with enums becoming VT_I4, and puts convert the
 * incoming Variant to the setter's parameter type and return Empty. An optional fourth Property
 * argument adds a PutRef entry, a getter alone makes a read-only property, and the three-argument
 * Property form makes an indexed get. Failed conversions and wrong argument counts come back as
 * ComError statuses and leave the object unchanged.
 */
#include <gtest/gtest.h>

#include "automation/ComError.h"
#include "automation/Object.h"

using namespace automation;

namespace {

enum Shade { shLight = 1, shDark = 2 };

// A small object whose table is built only from the typed helpers.
class Lamp : public Object {
public:
    Shade Colour() const { return shade_; }
    void SetColour(Shade shade) { shade_ = shade; }
    const std::string& Label() const { return label_; }
    void SetLabel(std::string_view label) { label_ = std::string(label); }
    bool On() const { return on_; }
    void SetOn(bool on) { on_ = on; }
    std::uint8_t Brightness() const { return brightness_; }
    void SetBrightness(std::uint8_t value) { brightness_ = value; }
    Ref<Lamp> Next() const { return next_; }
    // Only another lamp or Nothing; anything else is refused as the caller's fault.
    void SetNext(const Variant& lamp) {
        // A non-object is refused, and so is an object Variant holding a non-Lamp object. An
        // object Variant holding nothing passes and clears next_.
        if (!lamp.IsObject() || (lamp.AsObject() && !lamp.As<Lamp>())) throw ComError(E_INVALIDARG);
        next_ = lamp.As<Lamp>();
    }
    const Variant& Tag() const { return tag_; }
    void SetTag(Variant tag) { tag_ = std::move(tag); }
    std::int32_t Switches() const { return switches_; }
    void Toggle() {
        on_ = !on_;
        ++switches_;
    }
    std::string Part(std::int32_t index) const { return "part " + std::to_string(index); }

    std::string_view TypeName() const override { return "Lamp"; }
    // The table is a function-local static, built once on first use under C++'s thread-safe
    // initialization and shared by all Lamp instances. The tests call members in lower case, so
    // names match without case.
    const DispatchTable& Dispatch() const override {
        static const DispatchTable table = [] {
            DispatchTable t;
            using Self = Lamp;
            // The true on Next asks for a PutRef entry besides Get and Put, and the empty name
            // makes Tag the default member. Switches has no setter and so no Put. Part's getter
            // takes an int32 parameter published as Index.
            t.Property("Colour", &Self::Colour, &Self::SetColour)
                .Property("Label", &Self::Label, &Self::SetLabel)
                .Property("On", &Self::On, &Self::SetOn)
                .Property("Brightness", &Self::Brightness, &Self::SetBrightness)
                .Property("Next", &Self::Next, &Self::SetNext, true)
                .Property("", &Self::Tag, &Self::SetTag)
                .Property("Switches", &Self::Switches)
                .Property("Part", "Index", &Self::Part)
                .Method("Toggle", &Self::Toggle);
            return t;
        }();
        return table;
    }

private:
    // Fields start at shLight, empty, false or zero, and the tests rely on these starting values;
    // for example, Brightness is still 0 after the failed puts.
    Shade shade_ = shLight;
    std::string label_;
    bool on_ = false;
    std::uint8_t brightness_ = 0;
    Ref<Lamp> next_;
    Variant tag_;
    std::int32_t switches_ = 0;
};

// Sends value as the only argument with a put kind and returns Invoke's result, which the tests
// expect to be Empty.
Variant Put(Object& obj, std::string_view name, Variant value, InvokeKind kind = InvokeKind::PropertyPut) {
    Args args{std::move(value)};
    return obj.Invoke(name, kind, args);
}

// The status a late-bound call fails with, S_OK when it succeeds.
HRESULT StatusOfInvoke(Object& obj, std::string_view name, InvokeKind kind, Args args) {
    // Args is taken by value, so callers can pass a braced list. A ComError becomes its status,
    // and any other exception propagates.
    try {
        obj.Invoke(name, kind, args);
    } catch (const ComError& e) {
        return e.Status();
    }
    return S_OK;
}

}  // namespace

// Colour comes back as Int32 2 rather than an enum type, while narrower types such as uint8 keep
// their own Variant type.
TEST(DispatchProperty, GetsConvertEnumsToInt32AndKeepOtherTypes) {
    auto lamp = std::make_shared<Lamp>();
    lamp->SetColour(shDark);
    lamp->SetLabel("desk");
    lamp->SetOn(true);
    lamp->SetBrightness(200);
    EXPECT_EQ(lamp->GetProperty("Colour"), Variant(std::int32_t{2}));
    EXPECT_EQ(lamp->GetProperty("colour").Type(), VT_I4);
    EXPECT_EQ(lamp->GetProperty("Label"), Variant("desk"));
    EXPECT_EQ(lamp->GetProperty("On"), Variant(true));
    EXPECT_EQ(lamp->GetProperty("Brightness"), Variant(std::uint8_t{200}));
    EXPECT_EQ(lamp->GetProperty("Switches"), Variant(std::int32_t{0}));
    // A get is reachable as a method call too.
    EXPECT_EQ(lamp->Call("Label", {}), Variant("desk"));
}

// Each put converts its value: "2" becomes shDark and 42 becomes "42". -1 and "False" become
// Boolean true and false, 7.6 rounds to 8 for the uint8 setter, and Null reaches the Variant
// setter unchanged.
TEST(DispatchProperty, PutsConvertTheNewValueForTheSetterAndReturnEmpty) {
    auto lamp = std::make_shared<Lamp>();
    EXPECT_TRUE(Put(*lamp, "Colour", Variant("2")).IsEmpty());
    EXPECT_EQ(lamp->Colour(), shDark);
    EXPECT_TRUE(Put(*lamp, "Label", Variant(std::int32_t{42})).IsEmpty());
    EXPECT_EQ(lamp->Label(), "42");
    EXPECT_TRUE(Put(*lamp, "On", Variant(std::int32_t{-1})).IsEmpty());
    EXPECT_TRUE(lamp->On());
    Put(*lamp, "On", Variant("False"));
    EXPECT_FALSE(lamp->On());
    Put(*lamp, "Brightness", Variant(7.6));
    EXPECT_EQ(lamp->Brightness(), 8);
    Put(*lamp, "", Variant::Null());
    EXPECT_TRUE(lamp->Tag().IsNull());
}

// An unset object property reads as an object Variant holding nothing. A plain Put of nullptr
// clears the property just as PutRef with a lamp sets it, and a string sent through PutRef fails
// with E_INVALIDARG.
TEST(DispatchProperty, ObjectPropertyGivesNothingWhenUnsetAndTakesPutRef) {
    auto lamp = std::make_shared<Lamp>();
    auto other = std::make_shared<Lamp>();
    const Variant none = lamp->GetProperty("Next");
    EXPECT_TRUE(none.IsObject());
    EXPECT_EQ(none, Variant(nullptr));

    EXPECT_TRUE(Put(*lamp, "Next", Variant(other), InvokeKind::PropertyPutRef).IsEmpty());
    EXPECT_EQ(lamp->GetProperty("Next").AsObject(), other);
    Put(*lamp, "Next", Variant(nullptr));
    EXPECT_EQ(lamp->Next(), nullptr);
    // The setter's own check still speaks for a value of the wrong kind.
    EXPECT_EQ(StatusOfInvoke(*lamp, "Next", InvokeKind::PropertyPutRef, {Variant("lamp")}), E_INVALIDARG);
}

// Collects every table entry with the given name in table order. Next alone has three kinds, and
// every put or putref entry has a single parameter named NewValue.
TEST(DispatchProperty, PutRefIsListedOnlyWhenAsked) {
    Lamp lamp;
    auto kinds = [&](std::string_view name) {
        std::vector<InvokeKind> found;
        for (const auto& m : lamp.Dispatch().Members())
            if (m.name == name) found.push_back(m.kind);
        return found;
    };
    EXPECT_EQ(kinds("Next"),
              (std::vector{InvokeKind::PropertyGet, InvokeKind::PropertyPut, InvokeKind::PropertyPutRef}));
    EXPECT_EQ(kinds("Label"), (std::vector{InvokeKind::PropertyGet, InvokeKind::PropertyPut}));
    EXPECT_EQ(kinds("Switches"), (std::vector{InvokeKind::PropertyGet}));
    for (const auto& m : lamp.Dispatch().Members()) {
        if (m.kind != InvokeKind::PropertyPut && m.kind != InvokeKind::PropertyPutRef) continue;
        ASSERT_EQ(m.params.size(), 1u) << m.name;
        EXPECT_EQ(m.params[0].name, "NewValue");
    }
}

// Text that is neither a number nor a Boolean, Null for a string, and a value beyond int32 for the
// enum all fail before the setter runs, so every field keeps its earlier value.
TEST(DispatchProperty, ValuesThatDoNotConvertAreATypeMismatchAndChangeNothing) {
    auto lamp = std::make_shared<Lamp>();
    lamp->SetColour(shDark);
    lamp->SetOn(true);
    lamp->SetLabel("kept");
    struct Case {
        const char* name;
        Variant value;
        HRESULT status;
    };
    const Case cases[] = {
        {"Colour", Variant("dark"), DISP_E_TYPEMISMATCH},
        {"On", Variant("maybe"), DISP_E_TYPEMISMATCH},
        {"Label", Variant::Null(), DISP_E_TYPEMISMATCH},
        {"Brightness", Variant("bright"), DISP_E_TYPEMISMATCH},
        {"Colour", Variant(std::int64_t{1} << 40), DISP_E_OVERFLOW},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusOfInvoke(*lamp, c.name, InvokeKind::PropertyPut, {c.value}), c.status) << c.name;
    EXPECT_EQ(lamp->Colour(), shDark);
    EXPECT_TRUE(lamp->On());
    EXPECT_EQ(lamp->Label(), "kept");
    EXPECT_EQ(lamp->Brightness(), 0);
}

// A put on the read-only Switches finds no entry and so fails as an unknown name. Missing for
// NewValue is a missing parameter, and an extra or absent argument gives a bad count. Switches
// staying 0 shows that Toggle never ran.
TEST(DispatchProperty, ArgumentCountsAreCheckedAndReadOnlyPropertiesHaveNoPut) {
    auto lamp = std::make_shared<Lamp>();
    const Variant one{std::int32_t{1}};
    EXPECT_EQ(StatusOfInvoke(*lamp, "Switches", InvokeKind::PropertyPut, {one}), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(StatusOfInvoke(*lamp, "Label", InvokeKind::PropertyPut, {Variant::Missing()}),
              DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(StatusOfInvoke(*lamp, "Label", InvokeKind::PropertyPut, {one, one}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(StatusOfInvoke(*lamp, "On", InvokeKind::PropertyGet, {one}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(StatusOfInvoke(*lamp, "Part", InvokeKind::PropertyGet, {}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(StatusOfInvoke(*lamp, "Toggle", InvokeKind::Method, {one}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(lamp->Switches(), 0);
}

// The index text "3" is converted to int32 before Part runs, while "third" cannot be converted and
// is a type mismatch.
TEST(DispatchProperty, IndexedGetConvertsItsArgument) {
    auto lamp = std::make_shared<Lamp>();
    Args index{Variant("3")};
    EXPECT_EQ(lamp->Invoke("Part", InvokeKind::PropertyGet, index), Variant("part 3"));
    const auto* part = lamp->Dispatch().Find("Part", InvokeKind::PropertyGet);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->params.size(), 1u);
    EXPECT_EQ(part->params[0].name, "Index");
    EXPECT_FALSE(part->params[0].optional);
    EXPECT_EQ(StatusOfInvoke(*lamp, "Part", InvokeKind::PropertyGet, {Variant("third")}),
              DISP_E_TYPEMISMATCH);
}

// Three toggles take On from false to true, then false, then true again, and each call adds one to
// Switches.
TEST(DispatchProperty, ArgumentlessMethodCallsTheMemberAndReturnsEmpty) {
    auto lamp = std::make_shared<Lamp>();
    EXPECT_TRUE(lamp->Call("Toggle", {}).IsEmpty());
    lamp->Call("toggle", {});
    lamp->Call("Toggle", {});
    EXPECT_TRUE(lamp->On());
    EXPECT_EQ(lamp->GetProperty("Switches"), Variant(std::int32_t{3}));
}
