/*
 * Saves a NamedValues container as a little-endian byte array and reads it back. ValuesToBytes
 * writes a header (the mark kMagic, a property count of 1, the name kProperty and the kind byte of
 * a NamedValues), then the container through Writer. BytesToValues checks the same header through
 * Reader and rebuilds the container. Every value is a 16-bit type tag followed by its payload;
 * containers and arrays hold a 32-bit count followed by their entries, and texts a 32-bit length
 * followed by their bytes. Writer and Reader each count nesting with DepthStep, so both stop at
 * the same limit.
 */
#include "ledger/ValueBytes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#include "automation/ComError.h"
#include "automation/ValueList.h"

namespace dozud {

using automation::ComError;
using automation::Variant;

namespace {

// The mark that opens every saved byte array; CheckMagic rejects bytes that do not begin with
// these four characters.
constexpr std::string_view kMagic = "NVB1";
// The name of the bag's single property, under which the container is written.
constexpr std::string_view kProperty = "1";
// The kinds of object a saved value may refer to.
enum ObjectKind : std::uint8_t { kNothing = 0, kNamedValues = 1, kValueList = 2 };

// How deep values may nest (a container's entries lie one deeper than the container, an array's
// items one deeper than the array): far beyond what a saved container needs, and shallow enough
// for the stack of a small worker thread. Writing and reading count alike, so that nothing is
// written that could not be read back.
constexpr int kMaxDepth = 64;

// Shared by the writer's error 13 and error 5 messages and the reader's error 5 message, so both
// name the same limit.
std::string NestingText() {
    return "values nested more than " + std::to_string(kMaxDepth) + " deep";
}

// Counts one level of nesting for as long as it lives.
class DepthStep {
  public:
    // The count rises on entry to Value and falls on every way out, a throw included. TooDeep is
    // tested after the rise, so with kMaxDepth 64 the 65th nested level fails.
    explicit DepthStep(int& depth) : depth_(depth) { ++depth_; }
    ~DepthStep() { --depth_; }
    DepthStep(const DepthStep&) = delete;
    DepthStep& operator=(const DepthStep&) = delete;
    bool TooDeep() const { return depth_ > kMaxDepth; }

  private:
    int& depth_;
};

class Writer {
  public:
    std::vector<std::uint8_t> bytes;

    template <class T>
    void Number(T value) {
        // Payloads are written little-endian on any host: the bytes of a value are reversed on a
        // big-endian machine, so a uint32 of 1 is always written 01 00 00 00.
        std::uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        if constexpr (std::endian::native == std::endian::big) std::reverse(raw, raw + sizeof(T));
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
    }
    // No terminator follows the bytes; the reader takes exactly the length written before them.
    void Text(std::string_view text) {
        Number(static_cast<std::uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    void Container(const automation::NamedValues& values) {
        // Entries are written in the container's own order, and Reader::Container adds them back
        // in that order.
        const auto entries = values.Entries();
        Number(static_cast<std::uint32_t>(entries.size()));
        for (const auto& [key, value] : entries) {
            Text(key);
            Value(value);
        }
    }
    void Value(const Variant& value) {
        // Top-level entries arrive here from Container at depth 1, an array's items or a nested
        // container's entries one deeper.
        const DepthStep step(depth_);
        if (step.TooDeep())
            throw ComError(automation::errInvalidProcedureCall, {},
                           "Invalid procedure call: " + NestingText() + " cannot be saved as bytes");
        const std::uint16_t type = value.Type();
        Number(type);
        // Empty and Null carry only their tag; every other case writes its payload in the order
        // ValueOfType reads it back. A tag that matches no case leaves the switch and raises error
        // 13.
        switch (type) {
            case automation::VT_EMPTY:
            case automation::VT_NULL:
                return;
            case automation::VT_I2:
                return Number(value.Get<std::int16_t>());
            case automation::VT_I4:
                return Number(value.Get<std::int32_t>());
            case automation::VT_I8:
                return Number(value.Get<std::int64_t>());
            case automation::VT_R4:
                return Number(value.Get<float>());
            case automation::VT_R8:
                return Number(value.Get<double>());
            case automation::VT_CY:
                return Number(value.Get<automation::Currency>().scaled);
            case automation::VT_DATE:
                return Number(value.Get<automation::Date>().serial);
            case automation::VT_BSTR:
                return Text(value.Get<std::string>());
            case automation::VT_BOOL:
                // A bool is one byte, 0 or 1; the reader takes any nonzero byte as true.
                return Number(static_cast<std::uint8_t>(value.Get<bool>()));
            case automation::VT_UI1:
                return Number(value.Get<std::uint8_t>());
            case automation::VT_ERROR:
                return Number(value.Get<automation::ErrorCode>().scode);
            case automation::VT_DECIMAL: {
                const auto& d = value.Get<automation::Decimal>();
                Number(d.hi);
                Number(d.lo);
                Number(d.scale);
                return Number(static_cast<std::uint8_t>(d.negative));
            }
            case automation::VT_BYTE_ARRAY: {
                const auto& array = value.Get<automation::ByteArray>();
                Number(array.lowerBound);
                Number(static_cast<std::uint32_t>(array.bytes.size()));
                bytes.insert(bytes.end(), array.bytes.begin(), array.bytes.end());
                return;
            }
            case automation::VT_VARIANT_ARRAY: {
                const auto& array = value.Get<automation::VariantArray>();
                Number(array.lowerBound);
                Number(static_cast<std::uint32_t>(array.items.size()));
                // Each item goes through Value, so an array inside an array counts one more level
                // of nesting.
                for (const auto& item : array.items) Value(item);
                return;
            }
            case automation::VT_DISPATCH:
                return Object(value.AsObject());
        }
        throw ComError(
            automation::errTypeMismatch, {},
            "Type mismatch: a value of type " + std::to_string(type) + " cannot be saved as bytes");
    }

  private:
    void Object(const automation::ObjectRef& object) {
        // Nothing is saved as its kind byte alone, with no count.
        if (!object) return Number(std::uint8_t{kNothing});
        // path_ holds only the containers on the current chain. An object found on it holds itself
        // and raises error 13 here, before the depth limit would raise error 5. The same object
        // reached twice along separate branches is written twice and read back as two separate
        // containers.
        if (std::find(path_.begin(), path_.end(), object.get()) != path_.end())
            throw ComError(automation::errTypeMismatch, {},
                           "Type mismatch: a " + std::string(object->TypeName()) +
                               " that holds itself cannot be saved as bytes");
        path_.push_back(object.get());
        if (const auto values = std::dynamic_pointer_cast<automation::NamedValues>(object)) {
            Number(std::uint8_t{kNamedValues});
            Container(*values);
        } else if (const auto list = std::dynamic_pointer_cast<automation::ValueList>(object)) {
            Number(std::uint8_t{kValueList});
            const auto items = list->Items();
            Number(static_cast<std::uint32_t>(items.size()));
            for (const auto& item : items) Value(item);
        } else {
            throw ComError(
                automation::errTypeMismatch, {},
                "Type mismatch: a " + std::string(object->TypeName()) + " object cannot be saved as bytes");
        }
        // Popped on the normal way out only; after a throw the whole writer is discarded.
        path_.pop_back();
    }

    std::vector<const automation::Object*> path_;  // the containers being written, outermost first
    int depth_ = 0;
};

class Reader {
  public:
    // Only a reference is kept: the byte vector must outlive the reader. In BytesToValues it is
    // the array inside the caller's variant.
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    template <class T>
    T Number() {
        std::uint8_t raw[sizeof(T)];
        std::memcpy(raw, Take(sizeof(T)), sizeof(T));
        if constexpr (std::endian::native == std::endian::big) std::reverse(raw, raw + sizeof(T));
        T value;
        std::memcpy(&value, raw, sizeof(T));
        return value;
    }
    std::string Text() {
        const auto size = Number<std::uint32_t>();
        // Take checks the length against the bytes that remain before anything is copied, so a
        // huge length fails without allocating.
        const auto* start = Take(size);
        return std::string(reinterpret_cast<const char*>(start), size);
    }
    automation::Ref<automation::NamedValues> Container() {
        auto values = automation::NamedValues::New();
        // Nothing is reserved for the count; each entry consumes bytes, so a false count fails at
        // the end of the input.
        for (auto count = Number<std::uint32_t>(); count > 0; --count) {
            std::string key = Text();
            values->SetValue(key, Value());
        }
        return values;
    }
    Variant Value() {
        // Nesting deeper than any saved container needs: bytes made to exhaust the stack.
        const DepthStep step(depth_);
        // The depth is checked before the type tag is read, so bytes built to recurse endlessly
        // stop at level 65.
        if (step.TooDeep()) Fail(NestingText());
        return ValueOfType(Number<std::uint16_t>());
    }
    Variant ValueOfType(std::uint16_t type) {
        switch (type) {
            case automation::VT_EMPTY:
                return Variant();
            case automation::VT_NULL:
                return Variant::Null();
            case automation::VT_I2:
                return Variant(Number<std::int16_t>());
            case automation::VT_I4:
                return Variant(Number<std::int32_t>());
            case automation::VT_I8:
                return Variant(Number<std::int64_t>());
            case automation::VT_R4:
                return Variant(Number<float>());
            case automation::VT_R8:
                return Variant(Number<double>());
            case automation::VT_CY:
                return Variant(automation::Currency::FromScaled(Number<std::int64_t>()));
            case automation::VT_DATE:
                return Variant(automation::Date{Number<double>()});
            case automation::VT_BSTR:
                return Variant(Text());
            case automation::VT_BOOL:
                return Variant(Number<std::uint8_t>() != 0);
            case automation::VT_UI1:
                return Variant(Number<std::uint8_t>());
            case automation::VT_ERROR:
                return Variant(automation::ErrorCode{Number<std::int32_t>()});
            case automation::VT_DECIMAL: {
                automation::Decimal d;
                d.hi = Number<std::uint32_t>();
                d.lo = Number<std::uint64_t>();
                d.scale = Number<std::uint8_t>();
                d.negative = Number<std::uint8_t>() != 0;
                // A scale above Decimal::kMaxScale fails here, though its bytes have already been
                // consumed.
                if (d.scale > automation::Decimal::kMaxScale) Fail("a decimal scale beyond 28");
                return Variant(d);
            }
            case automation::VT_BYTE_ARRAY: {
                automation::ByteArray array;
                array.lowerBound = Number<std::int32_t>();
                const auto size = Number<std::uint32_t>();
                const auto* start = Take(size);
                array.bytes.assign(start, start + size);
                return Variant(std::move(array));
            }
            case automation::VT_VARIANT_ARRAY: {
                automation::VariantArray array;
                array.lowerBound = Number<std::int32_t>();
                // No room is reserved from the count, for the same reason as in Container.
                for (auto count = Number<std::uint32_t>(); count > 0; --count) array.items.push_back(Value());
                return Variant(std::move(array));
            }
            case automation::VT_DISPATCH:
                return Object();
        }
        // Fail never returns, so no value follows the switch.
        Fail("an unknown value type " + std::to_string(type));
    }
    void CheckMagic() {
        if (std::string_view(reinterpret_cast<const char*>(Take(kMagic.size())), kMagic.size()) != kMagic)
            Fail("no saved container mark");
    }
    void CheckEnd() {
        // Trailing bytes are rejected: only exactly what ValuesToBytes wrote is accepted.
        if (offset_ != bytes_.size()) Fail("bytes after the saved container");
    }
    [[noreturn]] void Fail(const std::string& what) const {
        // offset_ is the position reached so far. Take fails before advancing, so three bytes of
        // input report the missing mark at byte 0.
        throw ComError(automation::errInvalidProcedureCall, {},
                       "Invalid procedure call: the bytes hold no saved container (" + what + " at byte " +
                           std::to_string(offset_) + ")");
    }

  private:
    const std::uint8_t* Take(std::size_t size) {
        // Written as a subtraction because offset_ never exceeds the size, so it cannot wrap,
        // while offset_ + size could overflow for a huge length.
        if (size > bytes_.size() - offset_) Fail("an end before the value is complete");
        const auto* start = bytes_.data() + offset_;
        offset_ += size;
        return start;
    }
    Variant Object() {
        // The kind byte chooses the object; any other value fails.
        switch (Number<std::uint8_t>()) {
            case kNothing:
                return Variant(nullptr);
            case kNamedValues:
                return Variant(Container());
            case kValueList: {
                auto list = automation::ValueList::New();
                for (auto count = Number<std::uint32_t>(); count > 0; --count) list->Add(Value());
                return Variant(list);
            }
        }
        Fail("an unknown object kind");
    }

    const std::vector<std::uint8_t>& bytes_;
    std::size_t offset_ = 0;
    int depth_ = 0;
};

}  // namespace

Variant ValuesToBytes(const automation::NamedValues& values) {
    Writer writer;
    // The header is written in the exact order BytesToValues checks it.
    writer.bytes.assign(kMagic.begin(), kMagic.end());
    writer.Number(std::uint32_t{1});  // the bag's one property
    writer.Text(kProperty);
    writer.Number(std::uint8_t{kNamedValues});
    // Container is called directly, not through Value, so the top container counts as level 0 and
    // its entries as level 1, as the header promises.
    writer.Container(values);
    return Variant(automation::ByteArray{0, std::move(writer.bytes)});
}

automation::Ref<automation::NamedValues> BytesToValues(const Variant& bytes) {
    // Anything but a byte array, a text or a variant array of bytes included, raises error 13
    // before any byte is read.
    if (!bytes.Holds<automation::ByteArray>())
        throw ComError(
            automation::errTypeMismatch, {},
            "Type mismatch: a value of type " + std::to_string(bytes.Type()) + " is no byte array");
    Reader reader(bytes.Get<automation::ByteArray>().bytes);
    reader.CheckMagic();
    // || evaluates left to right, so the count is read before the name, in the order they were
    // written.
    if (reader.Number<std::uint32_t>() != 1 || reader.Text() != kProperty) reader.Fail("no property \"1\"");
    if (reader.Number<std::uint8_t>() != kNamedValues) reader.Fail("a property \"1\" that is no NamedValues");
    auto values = reader.Container();
    reader.CheckEnd();
    return values;
}

}  // namespace dozud
