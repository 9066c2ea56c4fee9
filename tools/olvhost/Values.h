// Text and JSON forms of stored values, shared by dump, graph and the CSV commands.
#pragma once

#include "Host.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace olvhost {

// Shortest text that reads back as the same double ("nan", "inf" and "-inf" included).
std::string formatDouble(double value);
// The double of a whole text, or nothing (range errors included).
std::optional<double> parseDouble(const std::string& text);

std::string guidText(const GUIDDATA& guid);

std::string describe(const PersistenceFW::CAEData::AttributeValue& value);
nlohmann::json toJson(const PersistenceFW::CAEData::AttributeValue& value);

// "I:R" as a FloatValue, or nothing.
std::optional<FloatValue> parseUnits(const std::string& text);
std::string formatUnits(const FloatValue& units);

} // namespace olvhost
