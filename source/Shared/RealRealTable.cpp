/*
 * Keeps two columns of doubles and their units as named attributes of the dynamic object base,
 * with one set flag for each attribute. The public methods pick column1 or column2 and pass it to
 * a shared helper, so a change in a helper applies to both columns. Setting or adding writes the
 * attribute and then raises its flag; unsetting writes a default value and then clears the flag.
 * The is-set queries look only at the flag and the getters only at the attribute.
 */
#include "RealRealTable.h"

#include <cstdint>

namespace OLV::EOM {

namespace {

// The attributes of one column and their set flags. Column 1 and column 2 follow the same
// rules; only the names and flag numbers differ.
struct ColumnAttributes {
    const char16_t* units;
    std::uint8_t unitsFlag;
    const char16_t* values;
    std::uint8_t valuesFlag;
};

// Units take flags 0 and 1, values take 2 and 3. The four numbers must stay distinct, or setting
// one attribute would also mark another as set.
constexpr ColumnAttributes column1{u"Column1Units", 0, u"Column1Values", 2};
constexpr ColumnAttributes column2{u"Column2Units", 1, u"Column2Values", 3};

// The flag is raised only after the write has returned, so a write that throws skips it.
void setUnits(EOMDynamicObject& table, const ColumnAttributes& column, FloatValue units) {
    table.setFloatValueAttribute(OLV_USTR_ALIAS(column.units), units);
    table.setAttributeSetFlag(column.unitsFlag);
}

// The flag is not consulted. After unsetUnits this reads the default FloatValue written there, so
// a caller who must tell unset units from stored ones asks the is-set query.
FloatValue getUnits(EOMDynamicObject& table, const ColumnAttributes& column) {
    return table.getFloatValueAttribute(OLV_USTR_ALIAS(column.units));
}

// Clearing the flag alone would leave the old units readable through getUnits, which is why the
// value is overwritten too.
void unsetUnits(EOMDynamicObject& table, const ColumnAttributes& column) {
    table.setFloatValueAttribute(OLV_USTR_ALIAS(column.units), FloatValue{});
    table.clearAttributeSetFlag(column.unitsFlag);
}

// The array is not inspected: setting an empty one still marks the column as set, and only the
// flag then tells it from an unset column.
void setValues(EOMDynamicObject& table, const ColumnAttributes& column,
               const ArrayPtr1<double>& values) {
    table.setReal64DynamicArrayAttribute(OLV_USTR_ALIAS(column.values), values);
    table.setAttributeSetFlag(column.valuesFlag);
}

ArrayPtr1<double> getValues(EOMDynamicObject& table, const ColumnAttributes& column) {
    return table.getReal64DynamicArrayAttribute(OLV_USTR_ALIAS(column.values));
}

void unsetValues(EOMDynamicObject& table, const ColumnAttributes& column) {
    table.setReal64DynamicArrayAttribute(OLV_USTR_ALIAS(column.values), ArrayPtr1<double>());
    table.clearAttributeSetFlag(column.valuesFlag);
}

// The first added value already marks the column as set, with no setValues call needed before it.
// For column 1 this writes to Column1Values and raises flag 2.
void addValue(EOMDynamicObject& table, const ColumnAttributes& column, double value) {
    table.addReal64DynamicArrayAttribute(OLV_USTR_ALIAS(column.values), value);
    table.setAttributeSetFlag(column.valuesFlag);
}

} // namespace

RealRealTable::RealRealTable(OLVIServiceAccess* serviceAccess,
                             const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
                             const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
                             ConstructOption option)
    : EOMDynamicObject(serviceAccess, manager, stored, option, true, false) {}

RealRealTable::~RealRealTable() = default;

void RealRealTable::setColumn1Units(FloatValue units) {
    setUnits(*this, column1, units);
}
FloatValue RealRealTable::getColumn1Units() {
    return getUnits(*this, column1);
}
bool RealRealTable::isColumn1UnitsSet() {
    return checkAttributeSetFlag(column1.unitsFlag);
}
void RealRealTable::unsetColumn1Units() {
    unsetUnits(*this, column1);
}

void RealRealTable::setColumn2Units(FloatValue units) {
    setUnits(*this, column2, units);
}
FloatValue RealRealTable::getColumn2Units() {
    return getUnits(*this, column2);
}
bool RealRealTable::isColumn2UnitsSet() {
    return checkAttributeSetFlag(column2.unitsFlag);
}
void RealRealTable::unsetColumn2Units() {
    unsetUnits(*this, column2);
}

void RealRealTable::setColumn1Values(const ArrayPtr1<double>& values) {
    setValues(*this, column1, values);
}
ArrayPtr1<double> RealRealTable::getColumn1Values() {
    return getValues(*this, column1);
}
bool RealRealTable::isColumn1ValuesSet() {
    return checkAttributeSetFlag(column1.valuesFlag);
}
void RealRealTable::unsetColumn1Values() {
    unsetValues(*this, column1);
}
void RealRealTable::addColumn1Value(double value) {
    addValue(*this, column1, value);
}

void RealRealTable::setColumn2Values(const ArrayPtr1<double>& values) {
    setValues(*this, column2, values);
}
ArrayPtr1<double> RealRealTable::getColumn2Values() {
    return getValues(*this, column2);
}
bool RealRealTable::isColumn2ValuesSet() {
    return checkAttributeSetFlag(column2.valuesFlag);
}
void RealRealTable::unsetColumn2Values() {
    unsetValues(*this, column2);
}
void RealRealTable::addColumn2Value(double value) {
    addValue(*this, column2, value);
}

} // namespace OLV::EOM
