#pragma once

// What a layer's fields mean, as the metadata report of the run that made
// the layer says: the ".met" beside its dataset lists each result field by
// the name the file stores ("Attribute_Label") with its definition
// ("Attribute_Definition"). A layer without one has its plain names only.

#include <QString>

#include <filesystem>
#include <map>
#include <string>

#include "host/layer.h"

namespace quaro::desktop {

class FieldLabels {
 public:
  FieldLabels() = default;
  // The attribute blocks of a metadata report; none when it can't be read.
  static FieldLabels FromMetadataReport(const std::filesystem::path& met);
  // The report beside the layer's dataset (named after the dataset, or
  // after the layer as the map shows it), when there is one.
  static FieldLabels Of(const host::IFeatureLayer& layer);

  // The definition the report gives the field; empty when none.
  QString Definition(const std::string& fieldName) const;
  bool IsEmpty() const { return definitions_.empty(); }

 private:
  std::map<std::string, QString> definitions_;
};

// The field as the layer shows it: its alias when it has one, else its name.
QString FieldCaption(const host::IFeatureLayer& layer, const host::FieldDef& field);

}  // namespace quaro::desktop
