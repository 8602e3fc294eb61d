/*
 * Gives the tabulation one code per land-cover cell, made from two rasters read over the same
 * window. Each read goes through Combine, which takes the byte path in CombineBytes when it can
 * and otherwise works in doubles, cell by cell, through Code. Out-of-range impervious values
 * become a code and are also reported to a note that the readers share under a mutex. A returned
 * pointer leads into the reader's own buffer, which its next read overwrites.
 */
#include "host/gdal/raster/measured_cells_reader.h"

#include <algorithm>
#include <cmath>

#include "host/gdal/raster/class_window_reader.h"

namespace quaro::host::gdal {

using tabulation::ByteTile;
using tabulation::Window;

void OutOfRangeNote::Note(std::int64_t row, std::int64_t column, double value) {
  std::lock_guard lock(mutex_);
  // Keeps the smallest row and column, not the first call, since threads may reach their windows
  // in any order: (7, 2), then (5, 9), then (5, 3) leaves (5, 3). The starting row is the largest
  // possible, so the first note replaces it.
  if (row < seen_.row || (row == seen_.row && column < seen_.column)) seen_.row = row, seen_.column = column,
                                                                      seen_.value = value;
  seen_.lowest = std::min(seen_.lowest, value);
  seen_.highest = std::max(seen_.highest, value);
}

OutOfRangeNote::Seen OutOfRangeNote::Get() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

namespace {

bool IsNoData(double value, const std::optional<double>& noData) {
  // NaN never equals itself, so a NaN no-data value needs the second test.
  return noData && (value == *noData || (std::isnan(value) && std::isnan(*noData)));
}

class MeasuredCellsReader final : public tabulation::ClassCells {
 public:
  MeasuredCellsReader(std::shared_ptr<const MeasuredGrids> grids, std::shared_ptr<OutOfRangeNote> note)
      : shared_(std::move(grids)), grids_(*shared_), note_(std::move(note)), landCover_(grids_.landCover),
        impervious_(grids_.impervious) {}

  // Combine fills bytes_ without classes and doubles_ with them, so the caller must pick the read
  // method by this answer; the other buffer is not filled.
  bool HoldsBytes() const override { return !grids_.withClasses; }

  const std::uint8_t* ReadBytes(const Window& window) override {
    Combine(window);
    return bytes_.data();
  }
  void ReadByteTiles(const Window& window, const std::function<void(const ByteTile&)>& use) override {
    use({0, 0, window.rows, window.columns, ReadBytes(window), static_cast<std::size_t>(window.columns)});
  }
  const double* ReadDoubles(const Window& window) override {
    Combine(window);
    return doubles_.data();
  }

 private:
  // The impervious cells under the window, NaN where the grid doesn't reach.
  const double* ImperviousValues(const Window& window) {
    // The same cells in the impervious grid's own numbering: with rowOffset 10, land-cover row 5
    // is row 15 there. The result can start before 0 or end past the grid, so the bounds below
    // clip it.
    const Window shifted{window.row0 + grids_.rowOffset, window.column0 + grids_.columnOffset, window.rows,
                         window.columns};
    const int r0 = std::max(shifted.row0, 0), r1 = std::min(shifted.row0 + shifted.rows, grids_.imperviousRows);
    const int c0 = std::max(shifted.column0, 0),
              c1 = std::min(shifted.column0 + shifted.columns, grids_.imperviousColumns);
    if (r0 == shifted.row0 && c0 == shifted.column0 && r1 - r0 == shifted.rows && c1 - c0 == shifted.columns)
      return impervious_.ReadDoubles(shifted);
    // Code turns the NaN of cells left unfilled into kImperviousNoData.
    padded_.assign(static_cast<std::size_t>(window.CellCount()), std::numeric_limits<double>::quiet_NaN());
    if (r0 >= r1 || c0 >= c1) return padded_.data();
    const double* part = impervious_.ReadDoubles({r0, c0, r1 - r0, c1 - c0});
    // The part read is c1 - c0 wide, the padded window shifted.columns wide. With shifted.row0 at
    // -2, r0 is 0 and the first row read lands in padded row 2.
    for (int r = r0; r < r1; ++r)
      std::copy_n(part + static_cast<std::size_t>(r - r0) * (c1 - c0), c1 - c0,
                  padded_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(r - shifted.row0) *
                                                                    shifted.columns + (c0 - shifted.column0)));
    return padded_.data();
  }

  // A cell of the impervious grid named as its file numbers it.
  void NoteOutOfRange(std::int64_t row, std::int64_t column, double value) {
    const StoredOrder& order = impervious_.Order();
    note_->Note(order.FileRow(row, grids_.imperviousRows), order.FileColumn(column, grids_.imperviousColumns), value);
  }

  int Code(double value, int row, int column, const Window& window) {
    // No-data is tested before the range, so a declared no-data value of 200 is not noted as out
    // of range. A fraction such as 12.5 does count as out of range.
    if (std::isnan(value) || IsNoData(value, grids_.imperviousNoData)) return kImperviousNoData;
    if (value < 0 || value > 100 || std::floor(value) != value) {
      NoteOutOfRange(window.row0 + row + grids_.rowOffset, window.column0 + column + grids_.columnOffset, value);
      return kOutOfRange;
    }
    return static_cast<int>(value);
  }

  // Both grids bytes and the impervious one covering the window: codes
  // from a table of the 256 values.
  bool CombineBytes(const Window& window) {
    const Window shifted{window.row0 + grids_.rowOffset, window.column0 + grids_.columnOffset, window.rows,
                         window.columns};
    if (grids_.withClasses || !landCover_.HoldsBytes() || !impervious_.HoldsBytes() || shifted.row0 < 0 ||
        shifted.column0 < 0 || shifted.row0 + shifted.rows > grids_.imperviousRows ||
        shifted.column0 + shifted.columns > grids_.imperviousColumns)
      return false;
    // Built on the first byte window and kept. No-data wins over the range here too: with a
    // no-data value of 0, byte 0 gives 254, while 100 stays 100 and 101 gives 253.
    if (codes_.empty()) {
      codes_.resize(256);
      for (int v = 0; v < 256; ++v)
        codes_[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(
            IsNoData(v, grids_.imperviousNoData) ? kImperviousNoData : v <= 100 ? v : kOutOfRange);
    }
    // Two readers, two buffers: each read stays valid through the other's.
    const std::uint8_t* values = impervious_.ReadBytes(shifted);
    const std::uint8_t* classes = landCover_.ReadBytes(window);
    // A no-data value that no byte can equal (absent, negative, fractional, NaN or above 255)
    // becomes 256, which the comparison below never matches.
    const int noData = grids_.landCoverNoData && *grids_.landCoverNoData >= 0 && *grids_.landCoverNoData <= 255 &&
                               std::floor(*grids_.landCoverNoData) == *grids_.landCoverNoData
                           ? static_cast<int>(*grids_.landCoverNoData)
                           : 256;
    const std::size_t cells = static_cast<std::size_t>(window.CellCount());
    bytes_.resize(cells);
    bool outOfRange = false;
    for (std::size_t i = 0; i < cells; ++i) {
      const std::uint8_t code = codes_[values[i]];
      bytes_[i] = classes[i] == noData ? static_cast<std::uint8_t>(kLandCoverNoData) : code;
      // Tested on the final code, so an impervious value under land-cover no-data is not noted.
      // The note's lock is taken only in the second loop, which runs when such a cell was found.
      outOfRange |= bytes_[i] == kOutOfRange;
    }
    if (outOfRange)
      for (int r = 0; r < window.rows; ++r)
        for (int c = 0; c < window.columns; ++c)
          if (const std::size_t i = static_cast<std::size_t>(r) * window.columns + c; bytes_[i] == kOutOfRange)
            NoteOutOfRange(shifted.row0 + r, shifted.column0 + c, values[i]);
    return true;
  }

  void Combine(const Window& window) {
    if (CombineBytes(window)) return;
    const std::size_t cells = static_cast<std::size_t>(window.CellCount());
    const double* values = ImperviousValues(window);
    // Read after the impervious cells: each reader keeps only its last read.
    const double* classes = landCover_.ReadDoubles(window);
    // With classes, class 11 at 40 percent gives 11 * 256 + 40 = 2856. Code never returns 255, so
    // class -1 gives at most -2 and cannot be mistaken for the no-data value -1.
    if (grids_.withClasses)
      doubles_.resize(cells);
    else
      bytes_.resize(cells);
    for (int r = 0; r < window.rows; ++r)
      for (int c = 0; c < window.columns; ++c) {
        const std::size_t i = static_cast<std::size_t>(r) * window.columns + c;
        const bool classified = !IsNoData(classes[i], grids_.landCoverNoData);
        if (!grids_.withClasses) {
          bytes_[i] = static_cast<std::uint8_t>(classified ? Code(values[i], r, c, window) : kLandCoverNoData);
          continue;
        }
        // The tabulation refuses a class that is not a whole number: it stays one.
        doubles_[i] = !classified ? kClassedLandCoverNoData
                      : std::floor(classes[i]) != classes[i]
                          ? classes[i]
                          : classes[i] * 256 + Code(values[i], r, c, window);
      }
  }

  // Must stay declared before grids_, which refers into it, and grids_ before the two readers,
  // which take their paths from it: members are initialised in this order.
  std::shared_ptr<const MeasuredGrids> shared_;
  const MeasuredGrids& grids_;
  std::shared_ptr<OutOfRangeNote> note_;
  ClassWindowReader landCover_;
  ClassWindowReader impervious_;
  std::vector<double> padded_;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint8_t> codes_;  // by impervious byte
  std::vector<double> doubles_;
};

}  // namespace

tabulation::ClassCellsOpener MeasuredCellsOpener(MeasuredGrids grids, std::shared_ptr<OutOfRangeNote> note) {
  auto shared = std::make_shared<const MeasuredGrids>(std::move(grids));
  // Each call makes a reader with its own buffers and window readers, so threads share just the
  // constant grids and the locked note.
  return [shared, note]() -> std::unique_ptr<tabulation::ClassCells> {
    return std::make_unique<MeasuredCellsReader>(shared, note);
  };
}

}  // namespace quaro::host::gdal
