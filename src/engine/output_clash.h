#pragma once

// An output must never name a file the run reads: writing it would destroy
// the input, and with it the run.

#include <optional>
#include <string>
#include <vector>

namespace quaro::engine {

// One input of a run: its role as the user knows it ("Analysis Layer"),
// its layer name, the files it is read from and, in a file of several
// layers (GeoPackage), the name of its own; empty when not known.
struct RunInput {
  std::string role;
  std::string layerName;
  std::vector<std::string> files;
  std::string dataset;
};

// Two names of one file: the same resolved path, or the same file on disk
// (a hard link, a folder reached by another mount).
bool SameFile(const std::string& a, const std::string& b);

// The message refusing the output when one of the files it would write
// (compared by resolved path, or as the same file on disk) is a file of an
// input; nullopt when there is no such file.
std::optional<std::string> OutputClash(const std::vector<std::string>& outputFiles,
                                       const std::vector<RunInput>& inputs);

// The message refusing a result layer of that name in the GeoPackage when
// an input is read from that very layer (or from the GeoPackage, by a
// layer whose name isn't known), or when the name is one the GeoPackage
// keeps for itself; nullopt when the other layers are safe.
std::optional<std::string> ContainerLayerClash(const std::string& container, const std::string& layerName,
                                               const std::vector<RunInput>& inputs);

}  // namespace quaro::engine
