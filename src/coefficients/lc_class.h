#pragma once

// One land-cover class of a coefficient set as the store keeps it (an "LCClass" element).

#include <pugixml.hpp>

#include <cstdint>
#include <string>

namespace quaro::coefficients {

// One land-cover class of a coefficient set: its value in the land-cover
// grid, its name and the percent impervious under high, medium and low
// population density. Ranges are the editors' business, not the document's.
class clsLCClass {
 public:
  std::int32_t ID() const { return id_; }
  void SetID(std::int32_t value) { id_ = value; }
  const std::string& LCName() const { return name_; }
  void SetLCName(std::string value) { name_ = std::move(value); }
  float LCHigh() const { return high_; }
  void SetLCHigh(float value) { high_ = value; }
  float LCMed() const { return med_; }
  void SetLCMed(float value) { med_ = value; }
  float LCLow() const { return low_; }
  void SetLCLow(float value) { low_ = value; }

  static const char* NodeName() { return "LCClass"; }
  std::string XML() const;
  void SetXML(const std::string& strNewValue);
  pugi::xml_node CreateNode(pugi::xml_node parent) const;
  // A missing or non-numeric ID or coefficient raises a type mismatch and
  // leaves the class as it was.
  void LoadNode(pugi::xml_node node);
  static std::string GetNodeText(pugi::xml_node node, const char* childName);

  bool operator==(const clsLCClass&) const = default;

 private:
  std::int32_t id_ = 0;
  std::string name_;
  float high_ = 0;
  float med_ = 0;
  float low_ = 0;
};

}  // namespace quaro::coefficients
