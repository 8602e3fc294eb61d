/*
 * Reads key=value lines into a ReportSettings that starts with the defaults, so a missing file,
 * line or key leaves the default in place. LoadReportSettings reads the whole file and hands its
 * text to ParseReportSettings, which finds the field for each key in a table of member pointers.
 */
#include "engine/report_settings.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace quaro::engine {

namespace {

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

ReportSettings ParseReportSettings(const std::string& text) {
  ReportSettings settings;
  // A new field is read from the file only once it has an entry here.
  const std::map<std::string, std::string ReportSettings::*> keys = {
      {"organization", &ReportSettings::organization},
      {"developer_statement", &ReportSettings::developerStatement},
      {"web_address", &ReportSettings::webAddress},
      {"street_address", &ReportSettings::streetAddress},
      {"city", &ReportSettings::city},
      {"state_or_province", &ReportSettings::stateOrProvince},
      {"postal_code", &ReportSettings::postalCode},
      {"country", &ReportSettings::country},
      {"voice_telephone", &ReportSettings::voiceTelephone},
      {"facsimile_telephone", &ReportSettings::facsimileTelephone},
      {"mail_address", &ReportSettings::mailAddress},
      {"hours_of_service", &ReportSettings::hoursOfService},
  };
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // getline splits at "\n" alone; the "\r" of a CRLF file would otherwise stay at the end of
    // developer_statement, which isn't trimmed there.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    // The first "=" splits the line, so a value may hold others: "city=a=b" gives "a=b". The
    // untrimmed line is used, to keep a blank at its end.
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    auto found = keys.find(Trim(line.substr(0, equals)));
    if (found == keys.end()) continue;
    // The developer statement ends in a blank that the abstract relies on.
    std::string value = line.substr(equals + 1);
    const auto start = value.find_first_not_of(" \t");
    value = start == std::string::npos ? std::string() : value.substr(start);
    if (found->first != "developer_statement") value = Trim(value);
    // A key with nothing after "=" replaces the default with an empty text, and of a repeated key
    // the last line counts.
    settings.*(found->second) = value;
  }
  return settings;
}

ReportSettings LoadReportSettings(const std::string& installDir) {
  const std::filesystem::path path = std::filesystem::path(installDir) / "etc" / kReportSettingsFile;
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::ostringstream text;
  text << file.rdbuf();
  return ParseReportSettings(text.str());
}

}  // namespace quaro::engine
