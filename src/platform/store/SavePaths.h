// Where the game keeps its save on this machine.
#pragma once
#include <filesystem>

namespace tb {

// $XDG_DATA_HOME/tillbrook/save.db when XDG_DATA_HOME is an absolute path,
// else $HOME/.local/share/tillbrook/save.db; a relative save.db in the
// current folder when neither is set.
std::filesystem::path DefaultSavePath();

}  // namespace tb
