#pragma once

#include <string>
#include <vector>

// Where --dump-state writes, checked before the run so that a run is never played through
// only to fail (or hang) at its end.

// Why `target` cannot take the state, "" when it can: its folder must exist and be writable,
// and the target must be a regular file or not exist yet; it may be none of `ownFiles` (the
// store, the script) nor a file kept beside the store (`storePath` followed by a dot and more).
// A FIFO would make the end of the run wait for a reader, a folder or a device cannot hold it.
std::string dumpTargetProblem(const std::string& target, const std::vector<std::string>& ownFiles,
                              const std::string& storePath);

// Writes text to target, never waiting for a reader: "" or why it could not.
std::string writeDumpFile(const std::string& target, const std::string& text);
