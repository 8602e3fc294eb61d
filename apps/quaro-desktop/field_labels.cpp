/*
 * Reads field definitions from a metadata report by scanning it line by line for a label and the
 * definition that follows it. The report is looked for in the dataset's folder, and whatever is
 * missing, be it the dataset, the file or the field, ends in an empty result instead of an error.
 */
#include "field_labels.h"

#include <fstream>
#include <string_view>
#include <system_error>

namespace quaro::desktop {

namespace {

constexpr std::string_view kLabel = "Attribute_Label:";
constexpr std::string_view kDefinition = "Attribute_Definition:";

// The text after the key on a line that holds it (leading blanks allowed).
bool ValueAfter(const std::string& line, std::string_view key, std::string& value) {
  const std::size_t start = line.find_first_not_of(" \t");
  // On a line shorter than the key, compare takes what is there and finds it unequal.
  if (start == std::string::npos || line.compare(start, key.size(), key) != 0) return false;
  value = line.substr(start + key.size());
  const std::size_t first = value.find_first_not_of(' ');
  value = first == std::string::npos ? std::string() : value.substr(first);
  while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
  return true;
}

}  // namespace

FieldLabels FieldLabels::FromMetadataReport(const std::filesystem::path& met) {
  FieldLabels labels;
  // Binary mode can leave a '\r' at the end of a line, which ValueAfter strips.
  std::ifstream file(met, std::ios::binary);
  std::string line;
  std::string label;
  std::string value;
  while (std::getline(file, line)) {
    if (ValueAfter(line, kLabel, value)) {
      // A label waits here for its definition; one that has none is replaced by the next label.
      label = value;
    } else if (!label.empty() && ValueAfter(line, kDefinition, value)) {
      labels.definitions_[label] = QString::fromLocal8Bit(value.c_str());
      // Once cleared, a second definition is ignored until another label comes. A label that
      // appears twice keeps its later definition.
      label.clear();
    }
  }
  return labels;
}

FieldLabels FieldLabels::Of(const host::IFeatureLayer& layer) {
  const host::FeatureClassPtr featureClass = layer.FeatureClass();
  if (!featureClass) return {};
  const std::filesystem::path folder = featureClass->WorkspacePath();
  std::error_code error;
  for (const std::string& name : {featureClass->Name(), layer.Name()}) {
    const std::filesystem::path met = folder / (name + ".met");
    // The first report found is used, even if it holds no definitions. The error_code overload
    // makes an unreadable path count as no file rather than throw.
    if (!name.empty() && std::filesystem::is_regular_file(met, error)) return FromMetadataReport(met);
  }
  return {};
}

QString FieldLabels::Definition(const std::string& fieldName) const {
  const auto found = definitions_.find(fieldName);
  return found == definitions_.end() ? QString() : found->second;
}

QString FieldCaption(const host::IFeatureLayer& layer, const host::FieldDef& field) {
  const std::string alias = layer.FieldAlias(field.name);
  return QString::fromStdString(alias.empty() ? field.name : alias);
}

}  // namespace quaro::desktop
