/*
 * Takes over the path and the opened file, both moved into the object's members.
 */
#include "chart/RecordedFile.h"

#include <utility>

namespace orvexa::chart {

RecordedFile::RecordedFile(std::filesystem::path path, RecordingFile file,
                           std::size_t queueLimitBytes)
    : path_(std::move(path)), writer_(std::move(file), queueLimitBytes) {}

}  // namespace orvexa::chart
