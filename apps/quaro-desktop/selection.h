#pragma once

// Selecting features: by a box on the map, and by a typed attribute
// condition built from what the user typed (never a where-clause text).

#include <QString>

#include <optional>

#include "host/layer.h"

namespace quaro::desktop {

// The box as a polygon, in the form a spatial filter takes.
host::Geometry BoxGeometry(const host::Envelope& box);

// Shift adds to the selection, Ctrl removes from it, otherwise it is new.
host::SelectionMethod MethodForModifiers(Qt::KeyboardModifiers modifiers);

void SelectByBox(host::IFeatureLayer& layer, const host::Envelope& box, host::SelectionMethod method);

// The text typed for a field as a value of the field's type: a whole number
// for integer fields, a number (dot or the user's decimal separator) for
// real fields, the text itself for text fields. nullopt, with the reason in
// error, when the text doesn't fit the field.
std::optional<host::Value> ParseFieldValue(const host::FieldDef& field, const QString& text, QString& error);

// The condition, checked against the field (StartsWith only for text).
std::optional<host::QueryFilter> BuildAttributeFilter(const host::FieldDef& field, host::CompareOp op,
                                                      const QString& text, QString& error);

}  // namespace quaro::desktop
