/*
 * Turns stored attribute values into readable text and JSON, and converts numbers and units
 * between text and values. describe and toJson each visit the value and choose a branch at compile
 * time from the type it holds, and both pass a nested OLVAny_24_8 to anyText. Doubles take
 * formatDouble on the way to text and jsonDouble on the way to JSON, so precision and non-finite
 * values are handled in one place for each form. Text from formatUnits has the shape parseUnits
 * reads.
 */
#include "Values.h"

#include "olv/pfw/Guid.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace olvhost {

using namespace OLV::PersistenceFW::CAEData;

std::string formatDouble(double value) {
    // The shortest round-trip form of a double needs at most 24 characters, as in
    // -2.2250738585072014e-308, so the buffer has room to spare and the error result is only a
    // fallback.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

std::optional<double> parseDouble(const std::string& text) {
    double value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars takes no '+'; one is allowed, but not before another sign.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && (*first == '-' || *first == '+'))
            return std::nullopt;
    }
    // from_chars ignores the locale and skips no spaces. It stops at the first character that does
    // not fit, so "1.5x" leaves end before the x and is refused, as are " 1", a lone "+" and the
    // out-of-range "1e999".
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || first == last)
        return std::nullopt;
    return value;
}

std::string guidText(const GUIDDATA& guid) { return guidToString(guid); }

namespace {

template <class T> std::string joined(const T* values, std::size_t n) {
    std::ostringstream out;
    out << '[';
    for (std::size_t i = 0; i < n; ++i) {
        if (i)
            out << ", ";
        // A stream prints doubles with six significant digits by default, which would turn
        // 0.1234567 into 0.123457, so floating-point elements go through formatDouble instead.
        if constexpr (std::is_floating_point_v<T>)
            out << formatDouble(values[i]);
        else
            out << values[i];
    }
    out << ']';
    return out.str();
}

// JSON has no literal for NaN or the infinities, and the library would write them as null. They
// become strings here, so a reader must accept either a number or one of three strings.
nlohmann::json jsonDouble(double v) {
    if (std::isfinite(v))
        return v;
    return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
}

std::string anyText(const OLVAny_24_8& any) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            // The order of the branches matters. bool and double are arithmetic too, so they are
            // tested before the general case: to_string would print true as 1 and 0.5 as 0.500000.
            // The last branch compiles only for types with size(), and gives their length rather
            // than their elements.
            if constexpr (std::is_same_v<V, std::monostate>)
                return "(empty)";
            else if constexpr (std::is_same_v<V, bool>)
                return v ? "true" : "false";
            else if constexpr (std::is_same_v<V, double>)
                return formatDouble(v);
            else if constexpr (std::is_arithmetic_v<V>)
                return std::to_string(v);
            else if constexpr (std::is_same_v<V, std::string>)
                return '"' + v + '"';
            else if constexpr (std::is_same_v<V, UnicodeString>)
                return '"' + utf8(v) + '"';
            else if constexpr (std::is_same_v<V, OLVIService>)
                return v.isNull() ? "(no service)" : "(service " + v->getServiceName() + ")";
            else
                return "(sequence of " + std::to_string(v.size()) + ")";
        },
        any.value());
}

} // namespace

// A reference without a target prints as "-> (none)" and drops its index. Types not named in a
// branch reach joined, so a new alternative needs data() and size() or a branch of its own.
std::string describe(const AttributeValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return "(empty)";
            else if constexpr (std::is_same_v<V, std::int32_t> || std::is_same_v<V, std::int64_t>)
                return std::to_string(v);
            else if constexpr (std::is_same_v<V, UnicodeString>)
                return '"' + utf8(v) + '"';
            else if constexpr (std::is_same_v<V, FloatValue>)
                return formatUnits(v);
            else if constexpr (std::is_same_v<V, std::vector<FloatValue>>) {
                // Two units values {1, 0.5} and {2, 3} come out as "[1:0.5, 2:3]", and an empty
                // list as "[]".
                std::string out = "[";
                for (std::size_t i = 0; i < v.size(); ++i)
                    out += (i ? ", " : "") + formatUnits(v[i]);
                return out + "]";
            } else if constexpr (std::is_same_v<V, ObjectReference>)
                return v.target.isNull() ? "-> (none)" : "-> " + guidText(v.target) + " #" + std::to_string(v.index);
            else if constexpr (std::is_same_v<V, OLVAny_24_8>)
                return anyText(v);
            else
                return joined(v.data(), v.size());
        },
        value);
}

// Unlike the text form, a reference without a target keeps its index here beside a null target. An
// OLVAny_24_8 is written as its kind name and the text from anyText, so even a number inside it
// appears as a string.
nlohmann::json toJson(const AttributeValue& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return nullptr;
            else if constexpr (std::is_same_v<V, std::int32_t> || std::is_same_v<V, std::int64_t>)
                return v;
            else if constexpr (std::is_same_v<V, UnicodeString>)
                return utf8(v);
            else if constexpr (std::is_same_v<V, FloatValue>)
                return {{"integer", v.integerPart}, {"real", jsonDouble(v.realPart)}};
            else if constexpr (std::is_same_v<V, std::vector<FloatValue>>) {
                auto list = nlohmann::json::array();
                for (const auto& f : v)
                    list.push_back({{"integer", f.integerPart}, {"real", jsonDouble(f.realPart)}});
                return list;
            } else if constexpr (std::is_same_v<V, ObjectReference>)
                return {{"target", v.target.isNull() ? nlohmann::json(nullptr) : nlohmann::json(guidText(v.target))},
                        {"index", v.index}};
            else if constexpr (std::is_same_v<V, OLVAny_24_8>)
                return {{"any", OLVAny_24_8::kindName(v.kind())}, {"value", anyText(v)}};
            else if constexpr (std::is_same_v<V, ArrayPtr1<double>>) {
                // Doubles are added one at a time so that each passes through jsonDouble; the
                // general branch below hands its elements to the library unchanged.
                auto list = nlohmann::json::array();
                for (double d : v)
                    list.push_back(jsonDouble(d));
                return list;
            } else {
                auto list = nlohmann::json::array();
                for (auto x : v)
                    list.push_back(x);
                return list;
            }
        },
        value);
}

// "3:0.5" gives {3, 0.5}. The split is at the first colon, so "3:4:5" leaves "4:5" for the real
// part, which parseDouble refuses; "3:" and ":1" fail as well.
std::optional<FloatValue> parseUnits(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    std::int32_t integer = 0;
    // Kept in a named string because the end pointer from from_chars is compared with this same
    // buffer.
    const std::string left = text.substr(0, colon);
    const auto [end, ec] = std::from_chars(left.data(), left.data() + left.size(), integer);
    // The integer part must be used up whole and fit 32 bits, so "2147483648:1" gives nothing. A
    // leading plus is refused here, though parseDouble accepts one in the real part.
    if (ec != std::errc() || end != left.data() + left.size() || left.empty())
        return std::nullopt;
    const auto real = parseDouble(text.substr(colon + 1));
    if (!real)
        return std::nullopt;
    return FloatValue{integer, *real};
}

std::string formatUnits(const FloatValue& units) {
    return std::to_string(units.integerPart) + ":" + formatDouble(units.realPart);
}

} // namespace olvhost
