#pragma once

// What OGR itself reads from a vector file, for the desktop's tests to
// compare against: a feature's fields as text, a point inside its shape,
// its shape's box, the layer's count and extent.

#include <QPointF>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "host/types.h"

namespace quaro::test {

struct OgrFeature {
  std::map<QString, QString> fields;  // by name, as OGR writes the value
  std::map<QString, double> numbers;  // the real and integer fields' values
  QPointF inside;                      // a point on the shape's surface
  host::Envelope box;
};

OgrFeature ReadOgrFeature(const std::filesystem::path& file, std::int64_t fid);
std::int64_t OgrFeatureCount(const std::filesystem::path& file);
host::Envelope OgrExtent(const std::filesystem::path& file);
// The field's values as text (empty for null) in the order of an OGR SQL
// "ORDER BY" on the field.
std::vector<QString> OgrOrderBy(const std::filesystem::path& file, const std::string& field, bool descending);

}  // namespace quaro::test
