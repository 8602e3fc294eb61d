/*
 * Carries one named coefficient set between the document and the grid. Loading blanks the grid,
 * restores the headers and writes one row per class; saving drops the empty rows, converts the
 * others to class objects and only then writes them over the set. kColumns supplies headers,
 * widths and the column names in conversion errors, so its order must match the column numbers
 * used in ClassOfRow and LoadLCGrid. Document positions count from 1, as data rows do, so class n
 * belongs to grid row n.
 */
#include "coefficients/forms/lc_grid_routines.h"

#include <QString>
#include <vector>

#include "coefficients/forms/editor_texts.h"
#include "errors/trap.h"
#include "ui/list_control.h"
#include "util/number_text.h"

namespace quaro::coefficients::forms {
namespace {

struct Column {
  const char* header;
  int widthTwips;
};
constexpr Column kColumns[LCGrid::kCols] = {
    {"", 400}, {"Value", 775}, {"Name", 2600}, {"High", 965}, {"Medium", 965}, {"Low", 965}};

// Converts one cell, naming the row and column when it can't.
template <class Convert>
auto ConvertCell(const LCGrid& grid, int row, int col, Convert convert) {
  // Read outside the try block so that the handler can still quote the text. The new error keeps
  // the number and source and only lengthens the description.
  std::string text = grid.Text(row, col);
  try {
    return convert(text);
  } catch (const Error& error) {
    throw Error(error.number(), error.source(),
                error.description() + ": row " + std::to_string(row) + ", column \"" + kColumns[col].header +
                    "\" holds '" + text + "'. Nothing was saved.");
  }
}

clsLCClass ClassOfRow(const LCGrid& grid, int row) {
  clsLCClass lcClass;
  lcClass.SetID(ConvertCell(grid, row, 1, [](const std::string& t) { return TextToInt32(t); }));
  lcClass.SetLCName(grid.Text(row, 2));
  lcClass.SetLCHigh(ConvertCell(grid, row, 3, [](const std::string& t) { return TextToSingle(t); }));
  lcClass.SetLCMed(ConvertCell(grid, row, 4, [](const std::string& t) { return TextToSingle(t); }));
  lcClass.SetLCLow(ConvertCell(grid, row, 5, [](const std::string& t) { return TextToSingle(t); }));
  return lcClass;
}

}  // namespace

bool IsEmptyGridRow(const LCGrid& grid, int row) {
  // Column 0 counts too: a row that still shows its number is kept even when its five data cells
  // are empty.
  for (int c = 0; c < LCGrid::kCols; ++c)
    if (!grid.Text(row, c).empty()) return false;
  return true;
}

const char* LCGridHeader(int col) { return col >= 0 && col < LCGrid::kCols ? kColumns[col].header : ""; }

void SetLCGridHeaders(LCGrid& grid) {
  Reporting({"SetLCGridHeaders", texts::kGridModule}, [&] {
    for (int c = 0; c < LCGrid::kCols; ++c) grid.SetColWidthTwips(c, kColumns[c].widthTwips);
    for (int c = 1; c < LCGrid::kCols; ++c) {
      grid.SetText(0, c, kColumns[c].header);
      grid.CentreHeader(c);
    }
  });
}

void LoadLCGrid(LCGrid& grid, const std::string& setName, const clsISModelProperties& document) {
  Reporting({"LoadLCGrid", texts::kGridModule}, [&] {
    grid.ClearTexts();
    // Shrinking to the header row discards the old data rows, so those added below start empty.
    // The headers are set after ClearTexts because it wipes them as well.
    grid.SetRows(1);
    SetLCGridHeaders(grid);
    if (const clsISLCDef* def = document.ISLCDefs().Find(setName)) {
      grid.SetRows(def->LCClasses().Count() + 1);
      int row = 1;
      for (const clsLCClass& lcClass : def->LCClasses()) {
        grid.SetText(row, 0, FormatInteger(row));
        grid.SetText(row, 1, FormatInteger(lcClass.ID()));
        grid.SetText(row, 2, lcClass.LCName());
        grid.SetText(row, 3, FormatSingle(lcClass.LCHigh()));
        grid.SetText(row, 4, FormatSingle(lcClass.LCMed()));
        grid.SetText(row, 5, FormatSingle(lcClass.LCLow()));
        ++row;
      }
    }
    if (!grid.HasDataRows()) grid.SetRows(2);
  });
}

bool SaveModelPropUpdates(LCGrid& grid, const std::string& setName, clsISModelProperties& document) {
  return Reporting({"SaveModelPropUpdates", texts::kGridModule}, false, [&] {
    RemoveEmptyGridRows(grid);
    std::vector<clsLCClass> rows;
    // Rows are converted into a separate list; an error here leaves before the set is looked up or
    // created.
    for (int r = 1; r < grid.Rows(); ++r) rows.push_back(ClassOfRow(grid, r));

    clsISLCDef* def = document.ISLCDefs().Find(setName);
    if (!def) {
      clsISLCDef fresh;
      fresh.SetLCType(setName);
      def = &document.ISLCDefs().Add(std::move(fresh));
    }
    clsLCClasses& classes = def->LCClasses();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      auto position = static_cast<std::int32_t>(i + 1);
      // Existing classes are overwritten in place, extra rows appended and surplus classes removed
      // from the end. With 3 rows over 5 classes, positions 1 to 3 are overwritten, then 5 and 4
      // removed.
      if (position <= classes.Count()) classes.Item(position) = rows[i];
      else classes.Add(rows[i]);
    }
    while (classes.Count() > static_cast<std::int32_t>(rows.size())) classes.Remove(classes.Count());
    return true;
  });
}

void RemoveEmptyGridRows(LCGrid& grid) {
  Propagating({"RemoveEmptyGridRows", texts::kGridModule}, [&] {
    int row = 1;
    while (row < grid.Rows()) {
      if (!IsEmptyGridRow(grid, row)) {
        ++row;
        continue;
      }
      // The rows below move up by one, number cells included and not recounted, and the last row
      // is cut off. row stays put because the next row now stands there: with rows 2 and 3 empty,
      // two passes at row 2 bring up the old row 4.
      for (int below = row + 1; below < grid.Rows(); ++below)
        for (int c = 0; c < LCGrid::kCols; ++c) grid.SetText(below - 1, c, grid.Text(below, c));
      grid.SetRows(grid.Rows() - 1);
    }
  });
}

bool inComboBox(const ui::IListControl& list, const std::string& text) {
  return Reporting({"inComboBox", texts::kGridModule}, false, [&] {
    if (text.empty()) return true;
    // Upper-casing goes through QString so that letters outside ASCII match as well.
    QString wanted = QString::fromStdString(text).toUpper();
    for (std::int32_t i = 0; i < list.Count(); ++i)
      if (QString::fromStdString(list.ItemText(i)).toUpper() == wanted) return true;
    return false;
  });
}

}  // namespace quaro::coefficients::forms
