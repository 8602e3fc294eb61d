#pragma once

// Shared pieces of the harnesses: a scratch folder for the files a reader
// wants on disk, and an error module that keeps its reports to itself so
// that the fuzzer's output stays readable.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace quaro::fuzz {

// A fresh folder for this process, removed when the process ends.
const std::filesystem::path& ScratchFolder();

// Replaces the file at `path` with the input's bytes.
void WriteInput(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);

// Reports of this thread go nowhere instead of to standard error.
void SilenceReports();

}  // namespace quaro::fuzz
