/*
 * Checks a table of two columns, each with a unit, an array of doubles and a separate flag for
 * either of them. Column describes one column by attribute names, flag numbers and method
 * pointers, so ColumnTest runs the same checks on both and uses the other column as a control.
 * Tests act through the table's methods and compare its answers with the attributes and flags in
 * the store. The last test drops its table handles and gets new ones by open and wrap, to show
 * that this writes nothing.
 */
#include "ObjectsFixture.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace objects_test {
namespace {

using Table = OLVSmartPointer<IEOMRealRealTableInterface>;

// One column of the table: its operations, its attributes and their flag numbers.
struct Column {
    const char* name;
    const char16_t* unitsAttribute;
    // Units use flags 0 and 1, values 2 and 3, so a column's unit and values can be set and unset
    // independently.
    std::uint8_t unitsFlag;
    const char16_t* valuesAttribute;
    std::uint8_t valuesFlag;
    // The order of these pointers must match the positional initializers below. Some share a type,
    // such as isUnitsSet and isValuesSet, so a swap would compile.
    void (IEOMRealRealTableInterface::*setUnits)(FloatValue);
    FloatValue (IEOMRealRealTableInterface::*getUnits)();
    bool (IEOMRealRealTableInterface::*isUnitsSet)();
    void (IEOMRealRealTableInterface::*unsetUnits)();
    void (IEOMRealRealTableInterface::*setValues)(const ArrayPtr1<double>&);
    ArrayPtr1<double> (IEOMRealRealTableInterface::*getValues)();
    bool (IEOMRealRealTableInterface::*isValuesSet)();
    void (IEOMRealRealTableInterface::*unsetValues)();
    void (IEOMRealRealTableInterface::*addValue)(double);
};

// Tests get the address of this object as their parameter, and otherColumn compares against it.
const Column column1{"Column1",
                     u"Column1Units",
                     0,
                     u"Column1Values",
                     2,
                     &IEOMRealRealTableInterface::setColumn1Units,
                     &IEOMRealRealTableInterface::getColumn1Units,
                     &IEOMRealRealTableInterface::isColumn1UnitsSet,
                     &IEOMRealRealTableInterface::unsetColumn1Units,
                     &IEOMRealRealTableInterface::setColumn1Values,
                     &IEOMRealRealTableInterface::getColumn1Values,
                     &IEOMRealRealTableInterface::isColumn1ValuesSet,
                     &IEOMRealRealTableInterface::unsetColumn1Values,
                     &IEOMRealRealTableInterface::addColumn1Value};
const Column column2{"Column2",
                     u"Column2Units",
                     1,
                     u"Column2Values",
                     3,
                     &IEOMRealRealTableInterface::setColumn2Units,
                     &IEOMRealRealTableInterface::getColumn2Units,
                     &IEOMRealRealTableInterface::isColumn2UnitsSet,
                     &IEOMRealRealTableInterface::unsetColumn2Units,
                     &IEOMRealRealTableInterface::setColumn2Values,
                     &IEOMRealRealTableInterface::getColumn2Values,
                     &IEOMRealRealTableInterface::isColumn2ValuesSet,
                     &IEOMRealRealTableInterface::unsetColumn2Values,
                     &IEOMRealRealTableInterface::addColumn2Value};

// Everything stored for one column, attributes and flags.
struct StoredColumn {
    // Kept as the raw variant, so an attribute that was not written (monostate) differs from one
    // written with an empty value, which the table's getters do not show.
    AttributeValue units;
    bool unitsFlag;
    AttributeValue values;
    bool valuesFlag;
    friend bool operator==(const StoredColumn&, const StoredColumn&) = default;
};

// Reads past the table's getters and fills the fields in their declared order. Two such snapshots,
// taken before and after some steps, show whether the column changed.
StoredColumn storedColumn(const Table& table, const Column& column) {
    auto stored = storedOf(table);
    return {stored->getAttributeValue(OLV_USTR_ALIAS(column.unitsAttribute)),
            stored->checkAttributeFlag(column.unitsFlag),
            stored->getAttributeValue(OLV_USTR_ALIAS(column.valuesAttribute)),
            stored->checkAttributeFlag(column.valuesFlag)};
}

class ColumnTest : public ObjectsTest, public ::testing::WithParamInterface<const Column*> {
protected:
    const Column& column() const { return *GetParam(); }
    const Column& otherColumn() const { return GetParam() == &column1 ? column2 : column1; }
    Table newTable(const std::string& name) {
        return world->tables()->create(ustr(name.c_str()), root());
    }
    std::vector<double> valuesOf(const Table& t) { return values(((*t).*column().getValues)()); }
};

TEST_P(ColumnTest, UnitsAreStoredFlaggedAndUnset) {
    const Table table = newTable("T");
    EXPECT_FALSE(((*table).*column().isUnitsSet)());
    // A unit that is not set reads as the default FloatValue, the same answer as for a default
    // unit that was set, so isUnitsSet is needed to tell them apart.
    EXPECT_EQ(((*table).*column().getUnits)(), FloatValue{});

    const FloatValue units{17, 0.001};
    ((*table).*column().setUnits)(units);
    EXPECT_EQ(((*table).*column().getUnits)(), units);
    // std::get also checks the stored type: an unwritten attribute would throw here and fail the
    // test.
    EXPECT_EQ(std::get<FloatValue>(attributeOf(table, column().unitsAttribute)), units);
    EXPECT_TRUE(storedOf(table)->checkAttributeFlag(column().unitsFlag));
    EXPECT_TRUE(((*table).*column().isUnitsSet)());

    ((*table).*column().setUnits)(FloatValue{});
    EXPECT_TRUE(((*table).*column().isUnitsSet)()) << "the empty unit may be set";

    ((*table).*column().unsetUnits)();
    EXPECT_FALSE(((*table).*column().isUnitsSet)());
    // The table's answer and the stored flag are checked separately, so the two have to agree.
    EXPECT_FALSE(storedOf(table)->checkAttributeFlag(column().unitsFlag));
    EXPECT_EQ(((*table).*column().getUnits)(), FloatValue{});
}

TEST_P(ColumnTest, ValuesAreStoredWholeOrOneAtATime) {
    struct Case {
        const char* name;
        // A function pointer allows no captures, so the table and the column under test come in as
        // arguments.
        void (*steps)(IEOMRealRealTableInterface& table, const Column& column);
        std::vector<double> values;
        // Needed beside the values, since "never set" and "set empty" both expect an empty array
        // and differ in this flag.
        bool set;
    };
    // An array of no elements and a default-made ArrayPtr1 must both read as empty and still count
    // as set. Adding to a column that was not set, or was unset, starts afresh: after 1.0 is set
    // and unset, adding 8.0 gives {8.0}, with no trace of the old value.
    const Case cases[] = {
        {"never set", [](auto&, auto&) {}, {}, false},
        {"set whole",
         [](auto& t, auto& c) {
             (t.*c.setValues)(ArrayPtr1<double>{1.5, -2.0, 1e300});
         },
         {1.5, -2.0, 1e300},
         true},
        {"set empty",
         [](auto& t, auto& c) { (t.*c.setValues)(ArrayPtr1<double>(std::size_t{0})); },
         {},
         true},
        {"set without an array",
         [](auto& t, auto& c) { (t.*c.setValues)(ArrayPtr1<double>()); },
         {},
         true},
        {"added to a column never set",
         [](auto& t, auto& c) { (t.*c.addValue)(4.25); },
         {4.25},
         true},
        {"added to a whole column",
         [](auto& t, auto& c) {
             (t.*c.setValues)(ArrayPtr1<double>{1.0});
             (t.*c.addValue)(2.0);
             (t.*c.addValue)(3.0);
         },
         {1.0, 2.0, 3.0},
         true},
        {"unset",
         [](auto& t, auto& c) {
             (t.*c.setValues)(ArrayPtr1<double>{1.0});
             (t.*c.unsetValues)();
         },
         {},
         false},
        {"added to an unset column",
         [](auto& t, auto& c) {
             (t.*c.setValues)(ArrayPtr1<double>{1.0});
             (t.*c.unsetValues)();
             (t.*c.addValue)(8.0);
         },
         {8.0},
         true},
    };
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table for each case, so values and flags start out unset.
        const Table table = newTable("T" + std::to_string(++count));
        c.steps(*table, column());
        EXPECT_EQ(valuesOf(table), c.values);
        EXPECT_EQ(((*table).*column().isValuesSet)(), c.set);
        EXPECT_EQ(storedOf(table)->checkAttributeFlag(column().valuesFlag), c.set);
    }
}

TEST_P(ColumnTest, OperationsOnOneColumnLeaveTheOtherAsItWas) {
    const Table table = newTable("T");
    ((*table).*otherColumn().setUnits)(FloatValue{3, 2.5});
    ((*table).*otherColumn().setValues)(ArrayPtr1<double>{1.0, 2.0});
    // Taken with unit and values both set, so a write to the wrong column or a cleared flag would
    // break the comparison at the end.
    const StoredColumn other = storedColumn(table, otherColumn());

    ((*table).*column().setUnits)(FloatValue{9, 1.0});
    ((*table).*column().setValues)(ArrayPtr1<double>{5.0, 6.0, 7.0, 8.0});
    ((*table).*column().addValue)(9.0);
    // Four values set whole and one added make five, against two in the other column: nothing pads
    // or cuts the columns to match.
    EXPECT_EQ(valuesOf(table).size(), 5u) << "columns of different lengths";
    ((*table).*column().unsetUnits)();
    ((*table).*column().unsetValues)();

    EXPECT_EQ(storedColumn(table, otherColumn()), other);
}

// Running both columns as parameters also swaps their roles, so each serves once as the control
// for the other.
INSTANTIATE_TEST_SUITE_P(Columns, ColumnTest, ::testing::Values(&column1, &column2),
                         [](const auto& info) { return std::string(info.param->name); });

using TableTest = ObjectsTest;

TEST_F(TableTest, CreatingOpeningAndWrappingWriteNoTableAttribute) {
    Table table = world->tables()->create(ustr("T"), root());
    // Flags and attributes are checked apart, because an attribute written without its flag would
    // escape this count.
    EXPECT_EQ(storedOf(table)->attributeFlags().count(), 0u);
    for (const Column* column : {&column1, &column2}) {
        EXPECT_TRUE(
            std::holds_alternative<std::monostate>(attributeOf(table, column->unitsAttribute)));
        EXPECT_TRUE(
            std::holds_alternative<std::monostate>(attributeOf(table, column->valuesAttribute)));
    }

    // One column gets a unit and the other a value, so the snapshots below hold a mix of written
    // and unwritten attributes.
    table->setColumn1Units(FloatValue{1, 1.0});
    table->addColumn2Value(2.0);
    // Keeps hold of the stored object once the table handle is dropped; wrap needs it further
    // down.
    const auto stored = storedOf(table);
    const StoredColumn first = storedColumn(table, column1);
    const StoredColumn second = storedColumn(table, column2);
    // Read after the setup writes and before the handle is dropped, so the final comparison spans
    // reset, open and wrap.
    const std::uint64_t before = revision();

    // With the last handle gone, open and wrap build new table objects over the stored one.
    table.reset();
    Table opened = world->tables()->open(ustr("T"), root());
    EXPECT_EQ(storedColumn(opened, column1), first);
    EXPECT_EQ(storedColumn(opened, column2), second);
    // Dropped before wrap as well, so that wrap does not meet the table object that open returned.
    opened.reset();
    const Table wrapped = world->tables()->wrap(asService(stored));
    EXPECT_EQ(storedColumn(wrapped, column1), first);
    EXPECT_EQ(storedColumn(wrapped, column2), second);
    EXPECT_EQ(revision(), before);
}

} // namespace
} // namespace objects_test
