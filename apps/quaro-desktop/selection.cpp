/*
 * Builds the filters by which a layer selects features. For a box it encodes a polygon as
 * well-known binary; for an attribute it converts the typed text to a value of the field's type
 * and pairs that with the operator. Text that doesn't fit comes back as nullopt with a reason. The
 * error string is written only then, so a caller that shows it should pass in an empty one.
 */
#include "selection.h"

#include <QLocale>

#include <array>
#include <bit>
#include <cstring>

namespace quaro::desktop {

namespace {

// The number of bytes follows T, so callers must pass the exact width: std::uint32_t for counts,
// double for coordinates.
template <class T>
void Append(std::vector<std::uint8_t>& bytes, T value) {
  static_assert(std::endian::native == std::endian::little, "well-known binary is written little-endian");
  std::array<std::uint8_t, sizeof(T)> raw;
  std::memcpy(raw.data(), &value, sizeof(T));
  bytes.insert(bytes.end(), raw.begin(), raw.end());
}

}  // namespace

// The result has 93 bytes: 1 for the byte order, 4 each for the type, the ring count and the point
// count, and 16 for each of five points. The fifth point repeats the first because a polygon's
// ring must be closed.
host::Geometry BoxGeometry(const host::Envelope& box) {
  constexpr std::uint32_t kPolygon = 3;
  std::vector<std::uint8_t> wkb;
  wkb.push_back(1);  // little-endian
  Append(wkb, kPolygon);
  Append(wkb, std::uint32_t{1});  // one ring
  Append(wkb, std::uint32_t{5});
  const std::array<std::array<double, 2>, 5> ring{{{box.xmin, box.ymin},
                                                  {box.xmax, box.ymin},
                                                  {box.xmax, box.ymax},
                                                  {box.xmin, box.ymax},
                                                  {box.xmin, box.ymin}}};
  for (const auto& point : ring) {
    Append(wkb, point[0]);
    Append(wkb, point[1]);
  }
  return host::Geometry(std::move(wkb), box);
}

// Shift is tested first, so Shift together with Ctrl adds.
host::SelectionMethod MethodForModifiers(Qt::KeyboardModifiers modifiers) {
  if (modifiers.testFlag(Qt::ShiftModifier)) return host::SelectionMethod::Add;
  if (modifiers.testFlag(Qt::ControlModifier)) return host::SelectionMethod::Subtract;
  return host::SelectionMethod::New;
}

void SelectByBox(host::IFeatureLayer& layer, const host::Envelope& box, host::SelectionMethod method) {
  layer.Select(host::QueryFilter::Intersecting(BoxGeometry(box)), method);
}

std::optional<host::Value> ParseFieldValue(const host::FieldDef& field, const QString& text, QString& error) {
  const QString trimmed = text.trimmed();
  const QString fieldName = QString::fromStdString(field.name);
  bool ok = false;
  switch (field.type) {
    case host::FieldType::SmallInteger:
    case host::FieldType::Integer:
    case host::FieldType::ObjectId: {
      // This fails for empty text, for "12.5" and for numbers beyond 64 bits as well as for words.
      const qlonglong number = trimmed.toLongLong(&ok);
      if (ok) return host::Value{static_cast<std::int64_t>(number)};
      error = QString("The field %1 holds whole numbers: \"%2\" is not one.").arg(fieldName, text);
      return std::nullopt;
    }
    case host::FieldType::Single:
    case host::FieldType::Double: {
      // The C locale goes first, so a dot is the decimal point even where the user's locale groups
      // thousands with it: "1.234" stays below two. "2,5" fails here and is then read as 2.5 in a
      // locale with a decimal comma.
      double number = QLocale::c().toDouble(trimmed, &ok);
      if (!ok) number = QLocale().toDouble(trimmed, &ok);
      if (ok) return host::Value{number};
      error = QString("The field %1 holds numbers: \"%2\" is not one.").arg(fieldName, text);
      return std::nullopt;
    }
    case host::FieldType::Text:
      // The text is taken untrimmed, so spaces at its ends count in the comparison; empty text is
      // a value too.
      return host::Value{text.toStdString()};
    default:
      error = QString("The field %1 can't be compared with a value.").arg(fieldName);
      return std::nullopt;
  }
}

std::optional<host::QueryFilter> BuildAttributeFilter(const host::FieldDef& field, host::CompareOp op,
                                                      const QString& text, QString& error) {
  if (op == host::CompareOp::StartsWith && field.type != host::FieldType::Text) {
    error = QString("\"starts with\" compares text fields only.");
    return std::nullopt;
  }
  auto value = ParseFieldValue(field, text, error);
  if (!value) return std::nullopt;
  return host::QueryFilter::Where(field.name, op, std::move(*value));
}

}  // namespace quaro::desktop
