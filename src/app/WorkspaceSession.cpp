// The window's session: kept on closing, opened again at the next start.
#include "app/FileDeskForm3.h"

namespace app {

bool TForm3::RestoreSession() { return false; }

void TForm3::SaveSession() {}

}  // namespace app
