#pragma once

// Value types of the host contract. Codes are the host's own numbers, kept
// in enums; convert at the edge where a number is written or read.

#include <cstdint>
#include <limits>
#include <string>
#include <variant>

namespace quaro::host {

enum class FieldType {
  SmallInteger = 0,
  Integer = 1,
  Single = 2,
  Double = 3,
  Text = 4,
  Date = 5,
  ObjectId = 6,
  Geometry = 7,
};

enum class GeometryType { Null = 0, Point = 1, Multipoint = 2, Polyline = 3, Polygon = 4 };

enum class LayerKind { Feature, Raster, Group };

enum class MapUnits {
  Unknown = 0,
  Inches = 1,
  Points = 2,
  Feet = 3,
  Yards = 4,
  Miles = 5,
  NauticalMiles = 6,
  Millimeters = 7,
  Centimeters = 8,
  Meters = 9,
  Kilometers = 10,
  DecimalDegrees = 11,
};

enum class ExtensionState { Enabled = 1, Disabled = 2, Unavailable = 4 };

// A field value: null, whole number, real number or text. Geometry travels
// separately (Row::Shape).
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

bool IsNull(const Value& value);
// The value as the platform turns it into text: numbers in the short
// general form, null as the empty text.
std::string ValueToText(const Value& value);
// The value as a double; a text that holds a number converts, anything
// else raises a type-mismatch error.
double ValueToDouble(const Value& value);

struct Envelope {
  double xmin = std::numeric_limits<double>::infinity();
  double ymin = std::numeric_limits<double>::infinity();
  double xmax = -std::numeric_limits<double>::infinity();
  double ymax = -std::numeric_limits<double>::infinity();

  bool IsEmpty() const { return !(xmin <= xmax && ymin <= ymax); }
  double Width() const { return IsEmpty() ? 0 : xmax - xmin; }
  double Height() const { return IsEmpty() ? 0 : ymax - ymin; }
  void Expand(const Envelope& other);
  bool Intersects(const Envelope& other) const;
  bool operator==(const Envelope&) const = default;
};

// A coordinate system. The definition (WKT) lets the host compare two of
// them (IApplication::IsSameSpatialReference), write .prj files and
// reproject; the name is for messages.
struct SpatialReference {
  std::string name;
  std::string wkt;
  MapUnits units = MapUnits::Unknown;
  // The linear unit of a projected system: its length in metres and its
  // name as the CRS library gives it ("metre", "US survey foot", "foot").
  // 0 and empty for a geographic system or none.
  double linearUnitMetres = 0;
  std::string linearUnitName;

  bool IsUnknown() const { return name.empty() && wkt.empty(); }
};

// A field's description, as tables report it and accept it when a field is
// added. Precision is the total number of digits, scale the decimals. A
// number's length is its size in bytes: an Integer of length 8 holds 64 bits.
struct FieldDef {
  std::string name;
  std::string alias;
  FieldType type = FieldType::Text;
  int length = 0;
  int precision = 0;
  int scale = 0;
  bool editable = true;
  // Geometry fields only.
  GeometryType geometryType = GeometryType::Null;
  SpatialReference spatialReference;

  bool IsWideInteger() const { return type == FieldType::Integer && length > 4; }
  bool IsNumeric() const {
    return type == FieldType::SmallInteger || type == FieldType::Integer || type == FieldType::Single ||
           type == FieldType::Double;
  }
};

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Rgb&) const = default;
};

}  // namespace quaro::host
