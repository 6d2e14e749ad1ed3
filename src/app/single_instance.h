#pragma once

namespace tavrin {

// Holds an exclusive lock on a file in the user's runtime folder for the life of the process.
// False when another windowed instance already holds it.
bool AcquireSingleInstanceLock();

}  // namespace tavrin
