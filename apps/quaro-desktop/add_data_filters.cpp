/*
 * Builds the filter entries of a file dialog from the drivers registered with GDAL. One pass over
 * the drivers collects their extensions into a vector list, a raster list and a list per format
 * name, dropping repeats on the way. The combined entries and the entries per format are then
 * written from those lists, so a driver that can't open files, or that names no extension, leaves
 * no trace in the result.
 */
#include "add_data_filters.h"

#include <QMap>

#include <algorithm>

#include <gdal.h>

namespace quaro::desktop {

namespace {

QString Patterns(const QStringList& extensions) {
  QStringList patterns;
  for (const QString& extension : extensions) patterns << "*." + extension;
  return patterns.join(' ');
}

// GDAL gives null for an item the driver doesn't set, which counts as no here.
bool Has(GDALDriverH driver, const char* capability) {
  const char* value = GDALGetMetadataItem(driver, capability, nullptr);
  return value != nullptr && QByteArray(value).compare("YES", Qt::CaseInsensitive) == 0;
}

void AddUnique(QStringList& list, const QStringList& extensions) {
  for (const QString& extension : extensions)
    if (!list.contains(extension)) list << extension;
}

}  // namespace

QStringList AddDataFilters() {
  GDALAllRegister();
  QStringList vector;
  QStringList raster;
  QMap<QString, QStringList> formats;  // by name, sorted without regard to case below
  for (int i = 0; i < GDALGetDriverCount(); ++i) {
    GDALDriverH driver = GDALGetDriver(i);
    if (!Has(driver, GDAL_DCAP_OPEN)) continue;
    const bool isVector = Has(driver, GDAL_DCAP_VECTOR);
    const bool isRaster = Has(driver, GDAL_DCAP_RASTER);
    const char* extensionList = GDALGetMetadataItem(driver, GDAL_DMD_EXTENSIONS, nullptr);
    if ((!isVector && !isRaster) || extensionList == nullptr) continue;
    // Lower case matters because AddUnique compares exactly: "TIF tif" is split into two equal
    // entries and kept as one.
    const QStringList extensions = QString::fromUtf8(extensionList).toLower().split(' ', Qt::SkipEmptyParts);
    if (extensions.isEmpty()) continue;
    if (isVector) AddUnique(vector, extensions);
    if (isRaster) AddUnique(raster, extensions);
    const char* longName = GDALGetMetadataItem(driver, GDAL_DMD_LONGNAME, nullptr);
    // Drivers that share a name share an entry, with their extensions merged.
    AddUnique(formats[QString::fromUtf8(longName != nullptr ? longName : GDALGetDriverShortName(driver))], extensions);
  }
  QStringList every = vector;
  AddUnique(every, raster);
  AddUnique(every, {"lyr"});

  QStringList filters;
  filters << QString("All supported files (%1)").arg(Patterns(every)) << "Layer files (*.lyr)"
          << QString("Vector files (%1)").arg(Patterns(vector)) << QString("Raster files (%1)").arg(Patterns(raster));
  // The map orders its keys with regard to case, which would put "Z" before "a", hence the second
  // sort.
  QStringList names = formats.keys();
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  for (const QString& name : names) filters << QString("%1 (%2)").arg(name, Patterns(formats[name]));
  filters << "All files (*)";
  return filters;
}

}  // namespace quaro::desktop
