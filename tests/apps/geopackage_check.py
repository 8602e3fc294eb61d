#!/usr/bin/python3
"""Reads a GeoPackage result back through OGR and SQLite, independently of
quaro, for the GeoPackage output tests.

  geopackage_check.py compare SHP GPKG LAYER SHP_KEY GPKG_KEY QML
      the layer's fields and values against the shapefile run's, and its
      row of layer_styles; prints "ok" or what differs (exit 1)
  geopackage_check.py dump GPKG LAYER
      the layer's rows (key order, every field, geometry as WKB in hex)
  geopackage_check.py layers GPKG
      the GeoPackage's layers with their feature counts, and its integrity
  geopackage_check.py legend SHP GPKG LAYER KEY QML
      each unit's class of the style from either output (OGR applies the
      rules' filters), then "ok" when they agree and the GeoPackage's
      percentages have 2 decimals, or what differs (exit 1)
  geopackage_check.py classes GPKG TABLE CSV
      the table's columns with their OGR and SQLite types, then "ok" when
      its rows are the CSV file's, in its order, or what differs (exit 1)
"""

import csv

import sqlite3
import sys
import xml.etree.ElementTree as ElementTree

from osgeo import ogr

ogr.UseExceptions()


def rows_of(path, layer_name, key):
    source = ogr.Open(path)
    layer = source.GetLayerByName(layer_name) if layer_name else source.GetLayer(0)
    definition = layer.GetLayerDefn()
    names = [definition.GetFieldDefn(i).GetName() for i in range(definition.GetFieldCount())]
    rows = {}
    for feature in layer:
        rows[feature.GetField(key)] = (
            {name: feature.GetField(name) for name in names},
            feature.GetGeometryRef().GetArea(),
        )
    return names, rows


def compare(shp, gpkg, layer, shp_key, gpkg_key, qml_path):
    problems = []
    shp_names, shp_rows = rows_of(shp, None, shp_key)
    gpkg_names, gpkg_rows = rows_of(gpkg, layer, gpkg_key)
    expected_names = [gpkg_key] + shp_names[1:]
    if gpkg_names != expected_names:
        problems.append("fields %s, expected %s" % (gpkg_names, expected_names))
    if sorted(shp_rows) != sorted(gpkg_rows):
        problems.append("units %s, expected %s" % (sorted(gpkg_rows), sorted(shp_rows)))
    # The shapefile keeps 6 decimals of the areas, the GeoPackage keeps them
    # whole; both keep the percentages to 2 decimals, the same number.
    decimals = {name: 6 for name in ("TotHects", "TotISHec", "TotAcres", "TotISAcr", "NDHects", "NDAcres", "ISLoHec",
                                     "ISHiHec", "ISLoAcr", "ISHiAcr", "MeasISHec", "MeasISAcr")}
    for key, (values, area) in shp_rows.items():
        if key not in gpkg_rows:
            continue
        other, other_area = gpkg_rows[key]
        for name in shp_names[1:]:
            mine, theirs = values[name], other[name]
            if name in decimals and mine is not None and theirs is not None:
                if abs(round(theirs, decimals[name]) - mine) > 10 ** -decimals[name]:
                    problems.append("unit %s: %s %r, expected %r" % (key, name, theirs, mine))
            elif mine != theirs:
                problems.append("unit %s: %s %r, expected %r" % (key, name, theirs, mine))
        if abs(area - other_area) > 1e-6 * max(1.0, area):
            problems.append("unit %s: area %r, expected %r" % (key, other_area, area))

    connection = sqlite3.connect(gpkg)
    columns = [row[1] for row in connection.execute("PRAGMA table_info(layer_styles)")]
    expected_columns = ["id", "f_table_catalog", "f_table_schema", "f_table_name", "f_geometry_column", "styleName",
                        "styleQML", "styleSLD", "useAsDefault", "description", "owner", "ui", "update_time"]
    if columns != expected_columns:
        problems.append("layer_styles columns %s" % columns)
    styles = connection.execute(
        "SELECT f_table_name, f_geometry_column, styleQML, useAsDefault FROM layer_styles "
        "WHERE lower(f_table_name) = lower(?)", (layer,)).fetchall()
    geometry_column = connection.execute(
        "SELECT column_name FROM gpkg_geometry_columns WHERE lower(table_name) = lower(?)", (layer,)).fetchone()
    registered = connection.execute(
        "SELECT data_type FROM gpkg_contents WHERE table_name = 'layer_styles'").fetchone()
    if registered != ("attributes",):
        problems.append("layer_styles registered as %r" % (registered,))
    if len(styles) != 1:
        problems.append("%d styles for %s" % (len(styles), layer))
    else:
        table, column, qml, default = styles[0]
        if table != layer:
            problems.append("f_table_name %r" % table)
        if geometry_column is None or column != geometry_column[0]:
            problems.append("f_geometry_column %r, the layer's is %r" % (column, geometry_column))
        if default != 1:
            problems.append("useAsDefault %r" % default)
        with open(qml_path, encoding="utf-8") as beside:
            if qml != beside.read():
                problems.append("styleQML differs from " + qml_path)
        rules = ElementTree.fromstring(qml.split("\n", 1)[1]).findall(".//rules/rule")
        labels = [rule.get("label") for rule in rules if rule.get("filter") != "ELSE"]
        if labels != ["< 10%", "10% - 25%", "> 25%"]:
            problems.append("style classes %s" % labels)
    print("\n".join(problems) if problems else "ok")
    return 1 if problems else 0


def legend_classes(path, layer_name, key, rules):
    """key -> the label of the style rule that draws the feature, each
    rule's filter applied by OGR to the layer."""
    source = ogr.Open(path)
    layer = source.GetLayerByName(layer_name) if layer_name else source.GetLayer(0)
    drawn = {}
    for label, expression in rules:
        layer.SetAttributeFilter(expression)
        for feature in layer:
            drawn.setdefault(feature.GetField(key), []).append(label)
    layer.SetAttributeFilter(None)
    for feature in layer:
        drawn.setdefault(feature.GetField(key), ["ELSE"])
    return drawn


def legend(shp, gpkg, layer, key, qml_path):
    """Each unit's class in the style, from the shapefile and from the
    GeoPackage: one class each, the same from both; and every percentage
    of the GeoPackage to 2 decimals."""
    with open(qml_path, encoding="utf-8") as handle:
        qml = handle.read()
    rules = [(rule.get("label"), rule.get("filter"))
             for rule in ElementTree.fromstring(qml.split("\n", 1)[1]).findall(".//rules/rule")
             if rule.get("filter") != "ELSE"]
    problems = []
    from_shp = legend_classes(shp, None, key, rules)
    from_gpkg = legend_classes(gpkg, layer, key, rules)
    for unit, labels in sorted(from_shp.items()):
        if len(labels) != 1:
            problems.append("unit %s: classes %s in the shapefile" % (unit, labels))
        if from_gpkg.get(unit) != labels:
            problems.append("unit %s: classes %s in the GeoPackage, %s in the shapefile" % (
                unit, from_gpkg.get(unit), labels))
    source = ogr.Open(gpkg)
    found = source.GetLayerByName(layer)
    names = [found.GetLayerDefn().GetFieldDefn(i).GetName() for i in range(found.GetLayerDefn().GetFieldCount())]
    for feature in found:
        for name in names:
            value = feature.GetField(name)
            if name.startswith("pct") and value is not None and float("%.2f" % value) != value:
                problems.append("unit %s: %s %r has more than 2 decimals" % (feature.GetField(key), name, value))
    for unit, labels in sorted(from_shp.items()):
        print(unit, labels[0] if len(labels) == 1 else labels)
    print("\n".join(problems) if problems else "ok")
    return 1 if problems else 0


def dump(gpkg, layer):
    source = ogr.Open(gpkg)
    found = source.GetLayerByName(layer)
    definition = found.GetLayerDefn()
    for feature in found:
        values = [feature.GetField(i) for i in range(definition.GetFieldCount())]
        shape = feature.GetGeometryRef()
        print(feature.GetFID(), values, shape.ExportToWkb().hex() if shape else "")
    return 0


def layers(gpkg):
    source = ogr.Open(gpkg)
    for i in range(source.GetLayerCount()):
        layer = source.GetLayer(i)
        print(layer.GetName(), layer.GetFeatureCount())
    print(sqlite3.connect(gpkg).execute("PRAGMA integrity_check").fetchone()[0])
    return 0


def classes(gpkg, table, csv_path):
    source = ogr.Open(gpkg)
    found = source.GetLayerByName(table)
    if found is None:
        print("no table %s" % table)
        return 1
    definition = found.GetLayerDefn()
    declared = {row[1]: row[2] for row in sqlite3.connect(gpkg).execute('PRAGMA table_info("%s")' % table)}
    names = []
    for i in range(definition.GetFieldCount()):
        field = definition.GetFieldDefn(i)
        names.append(field.GetName())
        print(field.GetName(), field.GetTypeName(), declared[field.GetName()].split("(")[0])
    print("geometry", found.GetGeomType() == ogr.wkbNone and "none" or "some")
    with open(csv_path, newline="", encoding="utf-8") as handle:
        expected = list(csv.reader(handle))
    problems = []
    if expected[0] != names:
        problems.append("columns %s, the CSV's %s" % (names, expected[0]))
    rows = [[feature.GetField(name) for name in names] for feature in found]
    if len(rows) != len(expected) - 1:
        problems.append("%d rows, the CSV has %d" % (len(rows), len(expected) - 1))
    for number, (row, line) in enumerate(zip(rows, expected[1:]), 1):
        unit, value, name, land, impervious = row
        if str(unit) != line[0] or value != int(line[1]) or name != line[2]:
            problems.append("row %d: %r, the CSV's %r" % (number, row, line))
        # The CSV keeps 15 significant digits.
        for got, text in ((land, line[3]), (impervious, line[4])):
            if abs(got - float(text)) > 1e-14 * max(1.0, abs(got)):
                problems.append("row %d: %r, the CSV's %s" % (number, got, text))
    print("\n".join(problems) if problems else "ok")
    return 1 if problems else 0


def main():
    command = sys.argv[1]
    if command == "compare":
        return compare(*sys.argv[2:8])
    if command == "dump":
        return dump(*sys.argv[2:4])
    if command == "classes":
        return classes(*sys.argv[2:5])
    if command == "legend":
        return legend(*sys.argv[2:7])
    return layers(sys.argv[2])


if __name__ == "__main__":
    sys.exit(main())
