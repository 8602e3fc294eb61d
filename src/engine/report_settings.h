#pragma once

// Who issues the data: the texts of the metadata report that name the
// organization behind the tool, kept in "etc/report_settings" of the
// installation folder as key=value lines. Missing keys keep the defaults.

#include <string>

namespace quaro::engine {

inline constexpr const char* kReportSettingsFile = "report_settings";

struct ReportSettings {
  std::string organization = "QUARO Project";
  // Continued by "help managers and planners make a determination ...".
  std::string developerStatement =
      "The Quarolin Tool (QUARO) was developed by the QUARO Project together with its partner water quality "
      "program to ";
  std::string webAddress = "https://quaro.example.org";
  std::string streetAddress = "1 Main Street";
  std::string city = "Springfield";
  std::string stateOrProvince = "Unknown";
  std::string postalCode = "00000";
  std::string country = "United States";
  std::string voiceTelephone = "Unknown";
  std::string facsimileTelephone = "Unknown";
  std::string mailAddress = "info@quaro.example.org";
  std::string hoursOfService = "Monday to Friday, 9:00 to 17:00";
};

// Keys: organization, developer_statement, web_address, street_address,
// city, state_or_province, postal_code, country, voice_telephone,
// facsimile_telephone, mail_address, hours_of_service. Blank lines and
// lines starting with "#" are skipped; unknown keys are ignored.
ReportSettings ParseReportSettings(const std::string& text);

// The settings of installDir/etc/report_settings; the defaults when the
// file is absent or unreadable.
ReportSettings LoadReportSettings(const std::string& installDir);

}  // namespace quaro::engine
