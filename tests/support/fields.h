/*
 * Each factory fixes a type and size, allocates that many zero bytes and encodes the value through
 * the runtime's store functions. Code under test works on those bytes through ref(), and the
 * readers then decode what it left there. The readers don't look at the type, so call the one that
 * matches the factory.
 */
#pragma once
// Record fields for the control tests: each owns its bytes.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/field.h"

namespace zeb::testing {

class TestField {
public:
    static TestField string(std::size_t size, std::string_view text = "") {
        TestField f(FieldType::String, size);
        assignString(f.bytes_.data(), size, text);
        return f;
    }
    static TestField real(double value) {
        TestField f(FieldType::Real, 8);
        storeReal(f.bytes_.data(), value);
        return f;
    }
    static TestField date(std::int32_t day) {
        TestField f(FieldType::LongDate, 4);
        storeLong(f.bytes_.data(), day);
        return f;
    }
    static TestField byte(unsigned char value) {
        TestField f(FieldType::Byte, 1);
        std::memcpy(f.bytes_.data(), &value, 1);
        return f;
    }

    // Points into this object's own bytes, so the field must outlive every use of the reference.
    FieldRef ref() { return FieldRef{bytes_.data(), type_, bytes_.size()}; }
    std::string text() const { return std::string(stringOf(bytes_.data(), bytes_.size())); }
    double real() const { return loadReal(bytes_.data()); }
    std::int32_t day() const { return loadLong(bytes_.data()); }
    unsigned char byteValue() const { return static_cast<unsigned char>(bytes_[0]); }

private:
    TestField(FieldType type, std::size_t size) : type_(type), bytes_(size) {}
    FieldType type_;
    std::vector<std::byte> bytes_;
};

}  // namespace zeb::testing
