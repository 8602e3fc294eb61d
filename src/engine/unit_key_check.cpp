/*
 * Stops a run whose unit keys would be cut or changed on the way into a shapefile.
 * CheckUnitKeysFit turns the targets into a list of places, has MayHoldLongKeys judge from the
 * table and the field's definition whether reading is worthwhile, and then tests key after key
 * with RefusalOf. The first refusal becomes one message and a false result. Text is measured in
 * bytes against a limit per place, whole numbers in characters against one limit shared by the
 * places.
 */
#include "engine/unit_key_check.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/bas_util.h"
#include "ui/prompts.h"
#include "util/error.h"
#include "util/number_text.h"
#include "util/same_text.h"

namespace quaro::engine {

namespace {

constexpr std::size_t kShapefileTextBytes = 254;
constexpr std::size_t kShapefileNumberCharacters = 18;
// "#" and the density class, after the key of each of a density run's pieces.
constexpr std::size_t kDensitySuffixBytes = 2;
// A key longer than this is shown by its beginning.
constexpr std::size_t kShownBytes = 60;

enum class Place { Output, DensityPieces, ScenarioPieces, JoinedCopy };

std::size_t TextLimit(Place place) {
  // A density piece's key must leave room for its suffix: 254 - 2 = 252 bytes, so a key of 253
  // bytes fits the output but not the pieces.
  return place == Place::DensityPieces ? kShapefileTextBytes - kDensitySuffixBytes : kShapefileTextBytes;
}

std::vector<Place> PlacesOf(const KeyTargets& targets) {
  // The order matters: a refusal names the first place in this list that the key doesn't fit.
  std::vector<Place> places;
  if (targets.shapefileOutput) places.push_back(Place::Output);
  if (targets.densityPieces) places.push_back(Place::DensityPieces);
  if (targets.scenarioPieces) places.push_back(Place::ScenarioPieces);
  if (targets.joinedCopy) places.push_back(Place::JoinedCopy);
  return places;
}

std::string WhereWritten(Place place) {
  switch (place) {
    case Place::Output:
      return "the output is a shapefile";
    case Place::DensityPieces:
      return "a density run keeps the units' pieces in a shapefile";
    case Place::ScenarioPieces:
      return "a scenario keeps the units' pieces in a shapefile";
    case Place::JoinedCopy:
      return "a joined Analysis Layer is copied to a shapefile";
  }
  return {};
}

// The key's beginning where it is long, cut between characters.
std::string Shown(const std::string& key) {
  if (key.size() <= kShownBytes) return "\"" + key + "\"";
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to a character's
  // start. A key of 61 bytes shows at most its first 50.
  std::size_t end = kShownBytes - 10;
  while (end > 0 && (static_cast<unsigned char>(key[end]) & 0xC0) == 0x80) --end;
  return "\"" + key.substr(0, end) + "...\"";
}

struct Refusal {
  Place place;
  std::string key;
  bool text = false;
};

std::string RefusalMessage(const Refusal& refusal, const std::string& keyField, const std::string& layerName) {
  // Another output format helps just when the output itself sets the limit; the pieces and the
  // joined copy are shapefiles whatever the output is.
  const bool output = refusal.place == Place::Output;
  std::string text = "The key " + (refusal.text ? Shown(refusal.key) : refusal.key) + " of the unit field " +
                     keyField + " in the Analysis Layer (" + layerName + ") ";
  if (refusal.text) {
    text += "is " + std::to_string(refusal.key.size()) + " bytes long: " + WhereWritten(refusal.place) +
            ", which holds at most " + std::to_string(kShapefileTextBytes) + " bytes of text";
    if (refusal.place == Place::DensityPieces)
      text += " (the key, \"#\" and the density class: " + std::to_string(TextLimit(refusal.place)) +
              " bytes of the key)";
    text += ", and would cut it.\r";
    text += output ? "Write the output to a GeoPackage (.gpkg) instead, or shorten the key." : "Shorten the key.";
  } else {
    text += "has " + std::to_string(refusal.key.size()) + " characters: " + WhereWritten(refusal.place) +
            ", which holds whole numbers of at most " + std::to_string(kShapefileNumberCharacters) +
            " characters, and would change it.\r";
    text += output ? "Write the output to a GeoPackage (.gpkg) instead, or store the key as text."
                   : "Store the key as text.";
  }
  return text;
}

std::optional<Refusal> RefusalOf(const host::Value& value, const std::vector<Place>& places) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    for (Place place : places)
      if (text->size() > TextLimit(place)) return Refusal{place, *text, true};
  } else if (const auto* whole = std::get_if<std::int64_t>(&value)) {
    std::string digits = FormatInteger(*whole);
    // The number limit doesn't depend on the place, so the first one is named; places must not be
    // empty here, which CheckUnitKeysFit ensures. A 19-digit key is refused.
    if (digits.size() > kShapefileNumberCharacters) return Refusal{places.front(), std::move(digits), false};
  }
  // Values that are neither text nor a 64-bit integer pass.
  return std::nullopt;
}

// A dBASE table (a shapefile's) holds no value wider than its field; other
// formats may (a GeoPackage's TEXT(20) takes a longer text).
bool KeepsWithinWidths(const host::ITable& table) {
  const std::vector<std::string> files = table.SourceFiles();
  // A table that names no source files counts as one whose widths can't be relied on, so its text
  // and wide integer keys get read.
  return std::any_of(files.begin(), files.end(), [](const std::string& file) {
    return file.size() > 4 && SameTextIgnoringCase(std::string_view(file).substr(file.size() - 4), ".dbf");
  });
}

// Only a field whose type and width may let a key pass the limits is read:
// a shapefile's own fields fit, but for a density run's text key of 253 or
// 254 bytes.
bool MayHoldLongKeys(const host::ITable& table, const host::FieldDef& field, const std::vector<Place>& places) {
  const bool withinWidths = KeepsWithinWidths(table);
  if (field.type == host::FieldType::Text) {
    std::size_t strictest = kShapefileTextBytes;
    for (Place place : places) strictest = std::min(strictest, TextLimit(place));
    // A width of 0 or less says nothing about the keys, so the field is read. In a .dbf, a text
    // field of width 254 is read for a density run (254 > 252) but not for a shapefile output
    // alone.
    return !withinWidths || field.length <= 0 || static_cast<std::size_t>(field.length) > strictest;
  }
  if (field.IsWideInteger()) {
    return !withinWidths || field.precision <= 0 ||
           static_cast<std::size_t>(field.precision) > kShapefileNumberCharacters;
  }
  return false;
}

}  // namespace

bool CheckUnitKeysFit(host::IFeatureLayer& layer, const std::string& keyField, const KeyTargets& targets,
                      ui::Prompts& prompts, const host::Progress& progress) {
  const std::vector<Place> places = PlacesOf(targets);
  const host::FeatureClassPtr units = layer.FeatureClass();
  if (places.empty() || !units) return true;
  const int position = units->FindField(StoredFieldName(keyField, *units));
  if (position < 0 || !MayHoldLongKeys(*units, units->Field(position), places)) return true;
  // With a selection just the selected units are read, so an overlong key outside it doesn't stop
  // the run.
  auto cursor = layer.SelectionCount() > 0 ? layer.SearchSelection() : units->Search();
  std::int64_t read = 0;
  while (const host::Row* unit = cursor->Next()) {
    if (++read % 4096 == 0) host::CheckProgress(progress, 0, "Checking the unit keys");
    if (std::optional<Refusal> refusal = RefusalOf(unit->Get(position), places)) {
      prompts.Message(RefusalMessage(*refusal, units->Field(position).name, layer.Name()), 16, "Unit Key");
      return false;
    }
  }
  return true;
}

}  // namespace quaro::engine
