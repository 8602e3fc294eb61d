/*
 * Translates field definitions and coordinate systems between OGR and the host, in both
 * directions. An absent coordinate system is a null handle on OGR's side and an empty wkt on the
 * host's.
 */
#include "host/gdal/ogr_store.h"

#include "host/gdal/raster/raster_spatial_reference.h"

namespace quaro::host::gdal {

// For numbers and dates, length is a size in bytes and doesn't depend on the OGR width, which goes
// into precision for numbers; for text, length is the width itself.
FieldDef FieldFromOgr(OGRFieldDefnH field) {
  FieldDef def;
  def.name = OGR_Fld_GetNameRef(field);
  def.alias = def.name;
  int width = OGR_Fld_GetWidth(field);
  switch (OGR_Fld_GetType(field)) {
    case OFTInteger:
      def.type = OGR_Fld_GetSubType(field) == OFSTInt16 ? FieldType::SmallInteger : FieldType::Integer;
      def.length = def.type == FieldType::SmallInteger ? 2 : 4;
      def.precision = width;
      break;
    case OFTInteger64:
      def.type = FieldType::Integer;
      // Both integer widths share FieldType::Integer; the length, 8 against 4, tells them apart.
      def.length = 8;
      def.precision = width;
      break;
    case OFTReal:
      def.type = OGR_Fld_GetSubType(field) == OFSTFloat32 ? FieldType::Single : FieldType::Double;
      def.length = def.type == FieldType::Single ? 4 : 8;
      def.precision = width;
      def.scale = OGR_Fld_GetPrecision(field);
      break;
    case OFTDate:
    case OFTDateTime:
      def.type = FieldType::Date;
      def.length = 8;
      break;
    // Whatever has no case above, such as a time or a list, is treated as text.
    default:
      def.type = FieldType::Text;
      def.length = width;
      break;
  }
  return def;
}

// Returns null for the object id and the geometry, which OGR keeps outside its field definitions,
// so callers must test the result. The field is created under storedName, not field.name.
OgrFieldDefnPtr FieldToOgr(const FieldDef& field, const std::string& storedName) {
  OGRFieldType type = OFTString;
  OGRFieldSubType subType = OFSTNone;
  int width = 0;
  int decimals = 0;
  switch (field.type) {
    case FieldType::SmallInteger:
      type = OFTInteger;
      subType = OFSTInt16;
      width = field.precision;
      break;
    case FieldType::Integer:
      // A 32-bit field would clamp larger values to its limits.
      type = field.IsWideInteger() ? OFTInteger64 : OFTInteger;
      width = field.precision;
      break;
    case FieldType::Single:
      subType = OFSTFloat32;
      [[fallthrough]];
    case FieldType::Double:
      type = OFTReal;
      width = field.precision;
      decimals = field.scale;
      break;
    case FieldType::Date:
      type = OFTDate;
      break;
    case FieldType::Text:
      // A text without a length gets 50 characters; one of 80 keeps its 80.
      width = field.length > 0 ? field.length : 50;
      break;
    case FieldType::ObjectId:
    case FieldType::Geometry:
      return nullptr;
  }
  OgrFieldDefnPtr defn(OGR_Fld_Create(storedName.c_str(), type));
  OGR_Fld_SetSubType(defn.get(), subType);
  // Zero means unspecified in OGR, which is already the state of a new definition.
  if (width > 0) OGR_Fld_SetWidth(defn.get(), width);
  if (decimals > 0) OGR_Fld_SetPrecision(defn.get(), decimals);
  return defn;
}

SpatialReference SpatialReferenceFromOgr(OGRSpatialReferenceH srs) {
  SpatialReference reference;
  if (!srs) return reference;
  char* wkt = nullptr;
  if (OSRExportToWkt(srs, &wkt) == OGRERR_NONE && wkt) reference.wkt = wkt;
  // The exported text belongs to the caller and is freed even when the export failed; CPLFree
  // accepts null.
  CPLFree(wkt);
  DescribeSpatialReference(srs, reference);
  return reference;
}

OgrSrsPtr SpatialReferenceToOgr(const SpatialReference& reference) {
  if (reference.wkt.empty()) return nullptr;
  OgrSrsPtr srs(OSRNewSpatialReference(nullptr));
  CheckOgr(OSRSetFromUserInput(srs.get(), reference.wkt.c_str()), "Cannot read the coordinate system " + reference.name);
  // Keeps x as longitude and y as latitude. Under the authority's order, EPSG:4326 would expect
  // latitude first.
  OSRSetAxisMappingStrategy(srs.get(), OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

}  // namespace quaro::host::gdal
