#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "coefficients/coefficient_messages.h"
#include "coefficients/coefficient_text.h"
#include "coefficients/new_set.h"
#include "coefficients/set_rules.h"
#include "coefficients/store_session.h"
#include "coefficients/text_encoding.h"
#include "errors/trap.h"
#include "ui/prompts.h"
#include "util/csv_text.h"
#include "util/number_text.h"

namespace quaro::coefficients {
namespace {

namespace msg = messages;

// A record that breaks the rules: the message's first part, its detail and
// the line it stands on (counted from 1).
struct RecordProblem {
  const char* text;
  std::string detail;
  std::size_t line = 0;
  bool formatProblem = true;  // the message then says what the file should look like
};

bool IsHeader(std::string_view field) {
  constexpr std::string_view kValue = "VALUE";
  if (field.size() != kValue.size()) return false;
  for (std::size_t i = 0; i < field.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(field[i])) != kValue[i]) return false;
  return true;
}

// The records of the file: RFC 4180 quoting, so a name may hold a comma.
std::vector<CsvRecord> ReadRecords(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(errc::kFileNotFound, kErrorSource, "File not found: '" + path.string() + "'");
  std::ostringstream whole;
  whole << in.rdbuf();
  if (in.bad()) throw Error(errc::kPathFileAccess, kErrorSource, "Cannot read '" + path.string() + "'");
  return ReadCsvRecords(TextFileToUtf8(whole.str()));
}

// Checks one record and fills `lcClass`; returns the problem when a rule is broken.
std::optional<RecordProblem> ParseRecord(const std::vector<std::string>& fields, clsLCClass& lcClass) {
  std::optional<double> value = ParseNumber(fields[0]);
  if (!value) return RecordProblem{msg::kNotNumeric, msg::kPlainDetail};
  if (*value != std::floor(*value) || *value < 0 || *value > std::numeric_limits<std::int32_t>::max())
    return RecordProblem{msg::kBadClassId, msg::kBadClassIdDetail};
  float coefficients[3];
  for (int i = 0; i < 3; ++i) {
    std::optional<double> coefficient = ParseNumber(fields[2 + i]);
    if (!coefficient) return RecordProblem{msg::kNotNumeric, msg::kPlainDetail};
    if (*coefficient < 0 || *coefficient > 100) return RecordProblem{msg::kBadCoefficient, msg::kBadCoefficientDetail};
    coefficients[i] = static_cast<float>(*coefficient);
  }
  // The store is XML, which can't carry control characters. Such a name is
  // refused rather than changed behind the user's back.
  if (HoldsControlCharacter(fields[1])) return RecordProblem{msg::kNotNumeric, msg::kControlInNameDetail};
  lcClass.SetID(static_cast<std::int32_t>(*value));
  lcClass.SetLCName(fields[1]);
  lcClass.SetLCHigh(coefficients[0]);
  lcClass.SetLCMed(coefficients[1]);
  lcClass.SetLCLow(coefficients[2]);
  return std::nullopt;
}

std::optional<RecordProblem> CheckRecord(const CsvRecord& record, clsLCClass& lcClass, bool& header) {
  if (!record.wellFormed) return RecordProblem{msg::kNotNumeric, msg::kBadQuotingDetail};
  if (record.fields.size() != 5) return RecordProblem{msg::kWrongFieldCount, msg::kPlainDetail};
  header = IsHeader(record.fields[0]);
  return header ? std::nullopt : ParseRecord(record.fields, lcClass);
}

// The classes of the file, or the first problem met.
std::optional<RecordProblem> ReadClasses(const std::filesystem::path& path, clsLCClasses& classes) {
  std::vector<std::size_t> lineOfClass;
  for (const CsvRecord& record : ReadRecords(path)) {
    clsLCClass lcClass;
    bool header = false;
    if (auto problem = CheckRecord(record, lcClass, header)) {
      problem->line = record.line;
      return problem;
    }
    if (header) continue;
    classes.Add(std::move(lcClass));
    lineOfClass.push_back(record.line);
  }
  // A run on a set that gives a value twice would stop.
  if (std::optional<RepeatedValue> repeated = FirstRepeatedValue(classes)) {
    return RecordProblem{msg::kRepeatedValue,
                         msg::kRepeatedValueStart + FormatInteger(repeated->value) + msg::kRepeatedValueMiddle +
                             std::to_string(lineOfClass[repeated->first]) + msg::kRepeatedValueEnd,
                         lineOfClass[repeated->repeat], false};
  }
  return std::nullopt;
}

// An empty answer (or Cancel) gives the empty text.
std::string AskUniqueName(ui::Prompts& prompts, const clsISModelProperties& document) {
  while (true) {
    // A name given on a command line may come in an 8-bit code page.
    std::string name = TextFileToUtf8(prompts.Input(msg::kImportPrompt, msg::kImportTitle, ""));
    if (HoldsControlCharacter(name)) {
      prompts.Message(msg::kNameWithControlCharacter, msg::kStyleExclamationOk);
      continue;
    }
    if (name.empty() || document.ISLCDefs().Find(name) == nullptr) return name;
    prompts.Message(msg::kNameNotUnique, msg::kStyleExclamationOk);
  }
}

}  // namespace

bool ImportCoeffsFromFile(ui::Prompts& prompts, clsISModelProperties& document, const std::filesystem::path& path,
                          StoreSession& store, const NewSetNameSink& onNewSet) {
  return Reporting({"ImportCoeffsFromFile", msg::kModule}, false, [&] {
    std::string name = AskUniqueName(prompts, document);
    if (name.empty()) return false;
    // The set joins the document only once the whole file has been read, so
    // a bad record or an unreadable file leaves the document as it was.
    clsISLCDef imported;
    imported.SetLCType(name);
    if (auto problem = ReadClasses(path, imported.LCClasses())) {
      prompts.Message(problem->text + path.string() + msg::kLineBefore + std::to_string(problem->line) +
                          problem->detail + (problem->formatProblem ? msg::kExpectation : ""),
                      msg::kStyleCriticalOk, msg::kImportFailedTitle);
      return false;
    }
    return AddNewSet(prompts, document, std::move(imported), store, onNewSet, msg::kImportFailedTitle);
  });
}

}  // namespace quaro::coefficients
