// The "Open record…" field of the Additional Folders box.
#include "app/FileDeskForm3.h"

namespace app {

void TForm3::FocusRecordFinder() {}

}  // namespace app
