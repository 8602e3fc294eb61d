#pragma once

// A run's result is written into a hidden folder beside the output and
// moved into place only once the whole run has succeeded, so that a run
// that fails, is cancelled or is killed leaves the previous result as it
// was and nothing that looks like a finished one.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quaro::engine {

// The shapefile's own file: its base name and ".shp".
std::string ShapefileFileName(const std::string& shpName);

// True for an output file name ending in ".gpkg" (any case): the result
// is a layer of that GeoPackage, named as the layer.
bool IsGeoPackageName(const std::string& fileName);

// Why a GeoPackage can't take a table of this name of its own ("begins
// with gpkg_, which a GeoPackage keeps for its own tables"), or nothing.
std::optional<std::string> GeoPackageReservedName(const std::string& name);

// The files a result of that shapefile and layer name consists of, and
// that a new result replaces: the shapefile's parts (its side files and
// its QGIS style included) and the layer's ".prm", ".met", ".lyr" and
// run record. For a GeoPackage, the files beside it: the layer's ".prm",
// ".met", ".lyr", ".qml" and run record.
std::vector<std::string> ResultFileNames(const std::string& shpName, const std::string& layerName);

class OutputStaging {
 public:
  // Makes the hidden folder in outputFolder. Folders that killed runs left
  // there (their process is gone) are removed first. Raises quaro::Error
  // when the folder can't be made.
  OutputStaging(std::string outputFolder, std::string shpName, std::string layerName);
  // Removes the hidden folder with whatever is still in it.
  ~OutputStaging();
  OutputStaging(const OutputStaging&) = delete;
  OutputStaging& operator=(const OutputStaging&) = delete;

  // Where the run writes its result, under the final names.
  const std::string& Folder() const { return folder_; }

  // Where the run writes a further file of the result whose place is
  // finalPath (any folder on the output folder's file system); Commit
  // moves it there with the rest.
  std::string StageFile(const std::string& finalPath);

  // Asks the system to start writing the staged files to disk, without
  // waiting, so that the flush before the move finds little left to do.
  void StartWriteback() const;

  // Moves the staged files into the output folder (for a GeoPackage, once
  // its transaction is committed). The old ".shp" goes
  // first and the new one comes last, so that at no moment a ".shp" stands
  // beside parts of another result; the old result's other files that the
  // new one lacks go too. Raises quaro::Error when a file can't be moved.
  void Commit();

 private:
  std::string outputFolder_;
  std::string shpName_;
  std::string layerName_;
  std::string name_;    // of the hidden folder
  std::string folder_;  // its path
  int output_ = -1;     // the output folder, held open
  int staging_ = -1;    // the hidden folder, held open
  std::vector<std::pair<std::string, std::string>> further_;  // staged name, final path
};

}  // namespace quaro::engine
