/*
 * Turns the reader's text dictionaries into a typed RunRequest. ReadRunRequest takes the simple
 * values first, then the scenario rows, then the classes, each through a small parser that returns
 * a typed value or calls Refuse. Refuse throws, so the first bad value ends the reading and no
 * half-filled request gets out. Absent texts mostly stay empty; a missing option, or a missing
 * threshold in a density run, is an error. Class coefficients are read leniently and left unset
 * when they aren't numbers.
 */
#include "params/read_run_request.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>

#include "params/param_file_format.h"
#include "util/error.h"
#include "util/number_text.h"

namespace quaro {
namespace {

// what: the rest of the sentence after "The parameter file".
[[noreturn]] void Refuse(const std::string& what) {
  // The text starts with "'s" or a space so that it joins on, as in: The parameter file's
  // POPDENSITY value "7" is not 0, 1, 2 or 3. As this never returns, callers may use their
  // optional value right after the test that leads here.
  throw Error(errc::kBadFileFormat, kErrorSource, "The parameter file" + what + ".");
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

const char* const kIntegerForm = " in decimal form (digits with an optional \"-\", no leading zero)";

// An integer as the writer writes one. Other spellings of the same number
// ("021", "+21") are refused rather than read: the engine names fields and
// matches classes by the value's one text.
template <class Int>
std::optional<Int> WrittenInteger(std::string_view text) {
  // The view without the sign serves the checks of form; the conversion below parses the whole
  // text, sign included.
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  // Refuses "", "-", "021", "-021" and "-0", and lets a plain "0" through: a leading zero is
  // allowed only when it is the entire text.
  if (digits.empty() || (digits.front() == '0' && (digits.size() > 1 || text.size() > 1))) return std::nullopt;
  // The character is taken as unsigned because isdigit is undefined for negative values, which
  // bytes above 127 can have as plain char.
  if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) return std::nullopt;
  Int value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Catches numbers too large for the type: "40000" has the right form but doesn't fit 16 bits, so
  // it gives no value.
  if (failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

class SimpleValues {
 public:
  // Keeps a reference, so the dictionary must outlive this wrapper; ReadRunRequest uses it just
  // for the length of its own call.
  explicit SimpleValues(const OrderedDictionary<std::string>& values) : values_(values) {}

  // An absent line and a line with an empty value look the same to the caller.
  std::string Text(const char* key) const { return values_.Exists(key) ? values_.Item(key) : std::string(); }

  // Tests that the line is there, not that it holds something. An empty value passes and is
  // refused by the caller's parser with a message quoting it.
  const std::string& Required(const char* key) const {
    if (!values_.Exists(key)) Refuse(std::string(" has no ") + key + " line");
    return values_.Item(key);
  }

 private:
  const OrderedDictionary<std::string>& values_;
};

PopDensityOption ReadOption(const SimpleValues& values) {
  const std::string& text = values.Required(param_file::kPopDensity);
  const std::optional<std::int16_t> position = WrittenInteger<std::int16_t>(text);
  // "-1" has the accepted form and parses, so the lower bound needs its own test before the cast
  // to the enum.
  if (!position || *position < 0 || *position > static_cast<std::int16_t>(PopDensityOption::Calculate)) {
    Refuse(std::string("'s ") + param_file::kPopDensity + " value " + Quoted(text) + " is not 0, 1, 2 or 3");
  }
  return static_cast<PopDensityOption>(*position);
}

DensityThreshold ReadThreshold(const SimpleValues& values, const char* key) {
  const std::string& text = values.Required(key);
  const std::optional<double> value = ParseNumber(text);
  if (!value) Refuse(std::string("'s ") + key + " value " + Quoted(text) + " is not a number");
  // The text goes along unchanged, since formatting the number again could spell it differently
  // from the file.
  return {*value, text};
}

// No line: the centre rule, as every file before the line existed.
CellRule ReadCells(const SimpleValues& values) {
  const std::string text = values.Text(param_file::kCells);
  // The writer leaves this line out for the centre rule, but the word itself is accepted, and so
  // is an empty value. The comparison is exact, so "Centre" is refused.
  if (text.empty() || text == param_file::kCentre) return CellRule::Centre;
  if (text == param_file::kFraction) return CellRule::Fraction;
  Refuse(std::string("'s ") + param_file::kCells + " value " + Quoted(text) + " is not " + param_file::kCentre +
         " or " + param_file::kFraction);
}

LandClass ReadLandClass(const std::string& valueText, const ParamFields& fields) {
  LandClass landClass;
  const std::optional<std::int32_t> value = WrittenInteger<std::int32_t>(valueText);
  if (!value) {
    Refuse(std::string("'s ") + param_file::kLandClass + " value " + Quoted(valueText) + " is not a 32-bit integer" +
           kIntegerForm);
  }
  landClass.value = *value;
  landClass.fields = fields;
  // A place past the end of a short line gives no number, just like text that doesn't parse. For
  // "CLASS#21#Housing#60#30#10" the value text is "21", fields[0] is the name, and places 1 to 3
  // give high 60, medium 30 and low 10.
  auto number = [&fields](std::size_t i) { return i < fields.size() ? ParseNumber(fields[i]) : std::nullopt; };
  if (!fields.empty()) landClass.name = fields[0];
  landClass.high = number(1);
  landClass.medium = number(2);
  landClass.low = number(3);
  return landClass;
}

ScenarioRow ReadScenario(const std::string& rowText, const ParamFields& fields) {
  const std::optional<std::int16_t> rowNumber = WrittenInteger<std::int16_t>(rowText);
  if (!rowNumber) {
    Refuse(std::string("'s ") + param_file::kScenario + " row number " + Quoted(rowText) + " is not a 16-bit integer" +
           kIntegerForm);
  }
  const std::string row = std::string(param_file::kScenario) + " row " + rowText;
  // The count is checked before fields[2] is used. Surplus fields are refused here, whereas a
  // class line just carries them along in its field list.
  if (fields.size() != 3) {
    Refuse("'s " + row + " holds " + std::to_string(fields.size()) +
           (fields.size() == 1 ? " value" : " values") + ", not 3: layer, class name and class value");
  }
  const std::optional<std::int32_t> classValue = WrittenInteger<std::int32_t>(fields[2]);
  if (!classValue) {
    Refuse("'s class value " + Quoted(fields[2]) + " of " + row + " is not a 32-bit integer" + kIntegerForm);
  }
  return {*rowNumber, fields[0], fields[1], *classValue};
}

// An option's line: absent is off, "1" is on.
bool ReadSwitch(const SimpleValues& values, const char* key) {
  const std::string text = values.Text(key);
  // Off is written by leaving the line out. A "0" is therefore refused, not read as off, though an
  // empty value does read as off.
  if (text.empty()) return false;
  if (text != param_file::kOptionOn) Refuse(std::string("'s ") + key + " value " + Quoted(text) + " is not 1");
  return true;
}

}  // namespace

RunRequest ReadRunRequest(const OrderedDictionary<std::string>& simpleValues, const ParamDictionary& landClasses,
                          const ParamDictionary& devScenarios) {
  const SimpleValues values(simpleValues);
  RunRequest request;
  request.lcTheme = values.Text(param_file::kLcTheme);
  request.lcUnits = values.Text(param_file::kLcUnits);
  request.units = GridUnitOf(request.lcUnits);
  request.analysisTheme = values.Text(param_file::kAnalysisTheme);
  request.analysisUnit = values.Text(param_file::kAnalysisUnit);
  request.popDensity = ReadOption(values);
  // The thresholds are demanded for a density run only. In other runs any such lines are ignored
  // and request.density keeps its defaults. The POPDENSITYMED line isn't used in either case.
  if (request.popDensity == PopDensityOption::Calculate) {
    request.density.layer = values.Text(param_file::kPopDensityTheme);
    request.density.field = values.Text(param_file::kPopDensityField);
    request.density.high = ReadThreshold(values, param_file::kPopDensityHigh);
    request.density.low = ReadThreshold(values, param_file::kPopDensityLow);
  }
  request.outputTheme = values.Text(param_file::kOutTheme);
  request.outputThemeName = values.Text(param_file::kOutThemeName);
  request.cells = ReadCells(values);
  request.classTable = values.Text(param_file::kClassTable);
  request.noDataArea = ReadSwitch(values, param_file::kNoDataArea);
  request.isRange = ReadSwitch(values, param_file::kIsRange);
  request.impervious = values.Text(param_file::kImpervious);
  for (const auto& [row, fields] : devScenarios) request.scenarios.push_back(ReadScenario(row, fields));
  // Add refuses a repeated class value. As WrittenInteger accepts a single spelling for each
  // number, two different dictionary keys can't turn into the same value here.
  for (const auto& [value, fields] : landClasses) request.classes.Add(ReadLandClass(value, fields));
  return request;
}

}  // namespace quaro
