#pragma once

// What start-up waits on when it loads the preferences.

#include <QFuture>

namespace zolv {

// `load` that never fails: a failure of the store is logged once (naming
// `what`) and the preference keeps its default. Start-up waits on these, so a
// preference never stops it.
QFuture<void> settledPreferenceLoad(QFuture<void> load, const char* what);

}  // namespace zolv
