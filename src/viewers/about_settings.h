#pragma once

// What the About box shows beyond the tool's own texts: the library's
// version and the credits and contact texts of the installation.

#include <string>

namespace quaro::viewers {

struct Version {
  int major = 0;
  int minor = 0;
  int revision = 0;
};

struct AboutSettings {
  std::string credits =
      "Developed by the QUARO project for planners and analysts who estimate impervious cover "
      "of watersheds, parcels and other areas of interest from classified land-cover grids.";
  std::string contact = "Send questions or comments to the QUARO maintainers of your installation.";
};

// "Version " and major.minor.revision in decimal.
std::string VersionText(const Version& version);

// Credits, a line feed, a carriage return, a line feed, and the contact.
std::string DisclaimerText(const AboutSettings& settings);

}  // namespace quaro::viewers
