#pragma once

#include <string>

#include "common/terror.h"

// A marker file in the key-store folder schedules the deletion of that folder for the next start,
// when none of its files is in use. An empty folder text names no folder.
namespace lvrx {

std::string resetMarkerPath(const std::string& folder);
bool resetMarkerExists(const std::string& folder);

// Succeeds without writing when there is no such folder, since nothing is left to reset.
TError writeResetMarker(const std::string& folder);

// Deletes the folder if it holds the marker. The marker goes last, so a deletion that fails or is
// interrupted is taken up again at the next start. Links in the folder are not followed.
void carryOutScheduledReset(const std::string& folder);

}  // namespace lvrx
