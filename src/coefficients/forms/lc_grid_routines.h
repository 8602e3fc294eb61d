#pragma once

// Moving one coefficient set between the document and the editor's grid.

#include <string>

#include "coefficients/forms/lc_grid.h"
#include "coefficients/model_properties.h"

namespace quaro::ui {
class IListControl;
}

namespace quaro::coefficients::forms {

// Column widths (twips) and the centred header texts of row 0.
void SetLCGridHeaders(LCGrid& grid);

// Shows the classes of the first set named exactly `setName`, numbered
// from 1; with none (or no such set) one empty data row without a number.
void LoadLCGrid(LCGrid& grid, const std::string& setName, const clsISModelProperties& document);

// Makes the classes of the first set named exactly `setName` (created at
// the end when missing) the grid's data rows, after dropping the wholly
// empty ones. Every cell is converted before the document is touched: a
// value or coefficient that is no number is reported with its row and
// column, and the document stays as it was. Returns true when written.
bool SaveModelPropUpdates(LCGrid& grid, const std::string& setName, clsISModelProperties& document);

// Drops data rows whose six cells, row number included, are all empty.
void RemoveEmptyGridRows(LCGrid& grid);

// A data row that the save drops: all six cells, row number included, empty.
bool IsEmptyGridRow(const LCGrid& grid, int row);

// The header text of a column ("Value", "Name", "High", "Medium", "Low").
const char* LCGridHeader(int col);

// True when an entry equals `text` in any letter case, or `text` is empty.
bool inComboBox(const ui::IListControl& list, const std::string& text);

}  // namespace quaro::coefficients::forms
