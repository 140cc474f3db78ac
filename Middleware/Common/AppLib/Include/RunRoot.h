#pragma once
// The run root: every fixed absolute path of the unit (message folder,
// hardware-information file, image folder, device nodes, sysfs) is looked up
// through UnitPath, so a test or a demo can give each run a private tree by
// setting UNIT_ROOT. With UNIT_ROOT unset or empty the paths stay as they are.

#include <string>

// The value of UNIT_ROOT without a trailing '/', or "" when unset.
std::string UnitRoot();

// fixedPath (absolute) under the run root; unchanged without a run root.
// A relative path is returned unchanged.
std::string UnitPath(const char* fixedPath);
inline std::string UnitPath(const std::string& fixedPath) { return UnitPath(fixedPath.c_str()); }

// Creates the folder and its missing parents. Each folder this call creates
// gets its mode exactly, whatever the umask: the folder `mode`, a parent
// 0755 (chmod after mkdir: the umask must not clear the sticky bit or the
// others' access); an existing folder is left as it is.
// Returns 0 when the folder exists afterwards, -1 otherwise (errno set).
int MakeFolderPath(const std::string& path, unsigned mode);
