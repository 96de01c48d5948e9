// Places handed to the window by its command line and by other programs.
#include "app/FileDeskForm3.h"

namespace app {

void TForm3::SetStartupLocations(const QStringList& paths) { m_startupLocations = paths; }

void TForm3::ShowLocations(const QStringList& paths) { Q_UNUSED(paths); }

}  // namespace app
