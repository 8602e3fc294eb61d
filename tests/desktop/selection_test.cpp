/*
 * Checks two desktop helpers: one turns an operator and typed text into a filter on a single
 * field, the other turns a box into a polygon. The filter cases stand in a table that one loop
 * runs through, each giving either the value expected or a refusal. The polygon is read back by
 * OGR from its WKB bytes, so its shape is judged by a second reader and not only by the host's own
 * envelope.
 */
#include <gtest/gtest.h>

#include <ogr_api.h>

#include "host/gdal/gdal_handles.h"
#include "selection.h"

namespace quaro::test {
namespace {

using host::CompareOp;
using host::FieldType;

host::FieldDef Field(const char* name, FieldType type) {
  host::FieldDef field;
  field.name = name;
  field.type = type;
  return field;
}

struct FilterCase {
  const char* what;
  FieldType type;
  CompareOp op;
  const char* text;
  std::optional<host::Value> expected;  // nullopt: refused
};

TEST(AttributeFilter, TypedTextBecomesAValueOfTheFieldsTypeOrIsRefused) {
  const FilterCase cases[] = {
      {"whole number", FieldType::Integer, CompareOp::Equal, " 12 ", host::Value{std::int64_t{12}}},
      {"fraction in a whole-number field", FieldType::SmallInteger, CompareOp::Less, "1.5", std::nullopt},
      {"real with a dot", FieldType::Double, CompareOp::Greater, "9.99", host::Value{9.99}},
      {"text in a number field", FieldType::Double, CompareOp::Equal, "ten", std::nullopt},
      // A quote stays part of the value: nothing is ever pasted into a clause.
      {"text with a quote", FieldType::Text, CompareOp::Equal, "O'Brien' OR 1=1", host::Value{std::string("O'Brien' OR 1=1")}},
      {"starts with on text", FieldType::Text, CompareOp::StartsWith, "Ab", host::Value{std::string("Ab")}},
      {"starts with on a number", FieldType::Integer, CompareOp::StartsWith, "1", std::nullopt},
      {"geometry field", FieldType::Geometry, CompareOp::Equal, "x", std::nullopt},
  };
  for (const FilterCase& c : cases) {
    QString error;
    const auto filter = desktop::BuildAttributeFilter(Field("F", c.type), c.op, c.text, error);
    // A refusal needs both halves, no filter and a message to show. The continue keeps refused
    // cases away from the lines below, which dereference the filter.
    if (!c.expected) {
      EXPECT_FALSE(filter) << c.what;
      EXPECT_FALSE(error.isEmpty()) << c.what;
      continue;
    }
    ASSERT_TRUE(filter) << c.what << ": " << error.toStdString();
    ASSERT_EQ(filter->attributes.size(), 1u);
    EXPECT_EQ(filter->attributes[0].field, "F");
    EXPECT_EQ(filter->attributes[0].op, c.op) << c.what;
    // For " 12 " this asks for the integer 12, so the blanks around typed text must not get in the
    // way of reading the number.
    EXPECT_EQ(filter->attributes[0].value, *c.expected) << c.what;
  }
}

TEST(BoxGeometry, IsThePolygonOfTheBoxAsOgrReadsIt) {
  // The box is 99.5 wide and 50.25 high. Its fractions, .5 and .25, are exact in binary, which
  // lets the edges below be compared with plain equality.
  const host::Envelope box{500000.5, 4499000, 500100, 4499050.25};
  const host::Geometry geometry = desktop::BoxGeometry(box);
  OGRGeometryH raw = nullptr;
  ASSERT_EQ(OGR_G_CreateFromWkbEx(geometry.Wkb().data(), nullptr, &raw, geometry.Wkb().size()), OGRERR_NONE);
  // Takes over the handle OGR created, so it is released however the test ends.
  const host::gdal::OgrGeometryPtr owned(raw);
  EXPECT_EQ(wkbFlatten(OGR_G_GetGeometryType(raw)), wkbPolygon);
  EXPECT_DOUBLE_EQ(OGR_G_Area(raw), box.Width() * box.Height());
  OGREnvelope envelope;
  OGR_G_GetEnvelope(raw, &envelope);
  EXPECT_EQ(envelope.MinX, box.xmin);
  EXPECT_EQ(envelope.MaxY, box.ymax);
  EXPECT_EQ(geometry.GetEnvelope(), box);
}

}  // namespace
}  // namespace quaro::test
