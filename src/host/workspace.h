#pragma once

// Workspaces: a folder opened as a shapefile workspace (shapefiles and
// dBASE tables) or as a raster workspace (raster datasets).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/raster.h"
#include "host/table.h"

namespace quaro::host {

enum class DatasetType { FeatureClass, Table, Raster };

struct DatasetName {
  std::string name;
  DatasetType type = DatasetType::FeatureClass;
};

class IWorkspace {
 public:
  virtual ~IWorkspace() = default;
  virtual std::string Path() const = 0;

  // Fields are given in their positions: the object id first, then for a
  // feature class the geometry field named shapeFieldName, then attributes.
  // Raises an error when a dataset of that name exists.
  virtual FeatureClassPtr CreateFeatureClass(const std::string& name, const std::vector<FieldDef>& fields,
                                             const std::string& shapeFieldName) = 0;
  virtual TablePtr CreateTable(const std::string& name, const std::vector<FieldDef>& fields) = 0;

  virtual std::vector<DatasetName> Datasets() const = 0;
  virtual FeatureClassPtr OpenFeatureClass(const std::string& name) = 0;
  virtual TablePtr OpenTable(const std::string& name) = 0;
  virtual void DeleteDataset(const DatasetName& dataset) = 0;
};

// A table that a run writes under a name of its own, so that the table it
// replaces stays as it was until the result is put in place.
struct StagedTable {
  std::string staged;
  std::string final;
  bool operator==(const StagedTable&) const = default;
};

// A GeoPackage opened to take a run's output. What is written through it
// goes under staged names (StagedTables) inside one transaction; Commit
// makes them durable without touching the tables they replace, and
// IWorkspaceFactory::PutStagedTablesInPlace then puts them in place.
// Dropped before Commit, the file is as it was; a file the run made goes.
class IOutputContainer : public IWorkspace {
 public:
  // Path() is the GeoPackage's file. CreateFeatureClass (one layer) and
  // CreateTable (a table without geometry) write a table that replaces the
  // one of that name once put in place; it keeps that name as its Name().
  // Raises an error when the transaction can't be committed, having rolled
  // it back; after Commit, OpenFeatureClass and OpenTable read the file.
  virtual void Commit() = 0;
  virtual std::vector<StagedTable> StagedTables() const = 0;
  // Before Commit: the room on the disk that putting the staged tables in
  // place will take (the journal of the tables they replace), in bytes.
  virtual std::uintmax_t RoomToPutInPlace() const = 0;
  // After Commit, for a result that doesn't go in place: the staged tables
  // go again (a GeoPackage the run made, whole). Raises when it can't.
  virtual void DropStaged() = 0;
  // True when the run made the file.
  virtual bool Made() const = 0;
};

class IRasterWorkspace {
 public:
  virtual ~IRasterWorkspace() = default;
  virtual std::string Path() const = 0;
  virtual RasterPtr OpenRasterDataset(const std::string& name) = 0;
  virtual void DeleteRasterDataset(const std::string& name) = 0;
};

class IWorkspaceFactory {
 public:
  virtual ~IWorkspaceFactory() = default;
  // Raises an error when the folder does not exist.
  virtual std::unique_ptr<IWorkspace> OpenFromFile(const std::string& folder) = 0;
  virtual std::unique_ptr<IRasterWorkspace> OpenRasterWorkspace(const std::string& folder) = 0;
  // The GeoPackage at path (made when missing) for writing a result;
  // nullptr from a host that doesn't write GeoPackages. Raises an error
  // when the file can't be opened for writing.
  virtual std::unique_ptr<IOutputContainer> OpenOutputContainer(const std::string& path) {
    (void)path;
    return nullptr;
  }
  // Puts tables committed under staged names in place, in one transaction:
  // each replaces the table of its final name (its style goes with it); a
  // staged table that is no longer there was put in place already. Raises
  // an error when it can't, the file then as it was.
  virtual void PutStagedTablesInPlace(const std::string& path, const std::vector<StagedTable>& tables);
  // Removes those of the staged tables that are there, and what a writer
  // killed before it wrote left beside the file; with madeByTheRun, a file
  // left without any table goes too. Raises an error when it can't.
  virtual void DropStagedTables(const std::string& path, const std::vector<std::string>& staged, bool madeByTheRun);
};

}  // namespace quaro::host
