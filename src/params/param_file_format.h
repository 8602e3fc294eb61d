#pragma once

// The keys of the analysis parameter file, shared by its writer and its
// reader. A line is a key, "#", and one or more values separated by "#".

#include <string>
#include <string_view>

namespace quaro::param_file {

inline constexpr char kSeparator = '#';
inline constexpr const char* kLineEnd = "\r\n";

inline constexpr const char* kView = "VIEW";
inline constexpr const char* kLcTheme = "LCTHEME";
inline constexpr const char* kLcUnits = "LCUNITS";
inline constexpr const char* kAnalysisTheme = "ANALYSISTHEME";
inline constexpr const char* kAnalysisUnit = "ANALYSISUNIT";
inline constexpr const char* kPopDensity = "POPDENSITY";
inline constexpr const char* kPopDensityTheme = "POPDENSITYTHEME";
inline constexpr const char* kPopDensityField = "POPDENSITYFLD";
inline constexpr const char* kPopDensityHigh = "POPDENSITYHIGH";
inline constexpr const char* kPopDensityMed = "POPDENSITYMED";
inline constexpr const char* kPopDensityLow = "POPDENSITYLOW";
inline constexpr const char* kOutTheme = "OUTTHEME";
inline constexpr const char* kOutThemeName = "OUTTHEMENAME";
inline constexpr const char* kScenario = "DS";
// Only a run that weighs cells by their parts has this line, with kFraction.
inline constexpr const char* kCells = "CELLS";
inline constexpr const char* kCentre = "centre";
inline constexpr const char* kFraction = "fraction";
inline constexpr const char* kLandClass = "CLASS";
// Lines present only when their option is on.
inline constexpr const char* kClassTable = "CLASSTABLE";
inline constexpr const char* kNoDataArea = "NODATAAREA";
inline constexpr const char* kIsRange = "ISRANGE";
inline constexpr const char* kImpervious = "IMPERVIOUS";
inline constexpr const char* kOptionOn = "1";

// The file's name in the work folder's "temp" subfolder.
inline constexpr const char* kFileName = "model_params.txt";
inline constexpr const char* kTempFolder = "temp";

// A value as it stands in a line: "#" written as "%23" and "%" as "%25",
// so that a name holding the separator can't shift the fields after it.
std::string EncodeValue(std::string_view value);
// The value back from a field split off a line. Only "%23" and "%25" are
// turned back; any other "%" stays as it is.
std::string DecodeValue(std::string_view field);

}  // namespace quaro::param_file
