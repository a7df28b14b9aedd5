// DataRoot: the folder under which the stored lists and other files live.
#pragma once

#include <string>
#include <string_view>

namespace shuhai {

// The executable's folder with a trailing "/".
std::string ExecutableFolder();

// What decides the data folder when none is given.
struct DataRootEnv {
    std::string programFolder; // with a trailing "/"
    // The build writes a marker file beside the programs it builds; an installed
    // program never has one, so the marker tells the build folder from an install.
    bool inBuildFolder = false;
    bool programFolderWritable = false;
    std::string xdgDataHome; // $XDG_DATA_HOME as set, "" when unset
    std::string home; // $HOME, else the user's home folder from the password database
};

// The lock file under which lists are saved and recorded, one byte a list.
inline constexpr char kListLockFileName[] = "lists.lock";

// The name of the marker file of the build folder.
inline constexpr char kBuildFolderMarker[] = "shuhai-build-folder";

// The environment of this process.
DataRootEnv ProbeDataRootEnv();

// `dataDir` when given; else the program's folder when it is a writable build folder;
// else $XDG_DATA_HOME/shuhai/ (an absolute $XDG_DATA_HOME only), by default
// ~/.local/share/shuhai/. Always with a trailing "/".
std::string ChooseDataRoot(const std::string& dataDir, const DataRootEnv& env);

// True when `name` (one file or folder name) is something the program or its build
// keeps in the data folder, which no site's folder may be. Compared without regard to
// ASCII case, so that a data folder on a case-blind disk is safe too.
bool IsReservedDataName(std::string_view name);

// ChooseDataRoot for this process.
std::string ResolveDataRoot(const std::string& dataDir);

} // namespace shuhai
