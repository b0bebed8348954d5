#pragma once

#include <QString>

namespace salary::app {

// The version of the project, such as "0.1.0".
QString programVersion();
// The git commit the program was built from ("1a2b3c4d5e6f", with "-dirty" when the
// checkout had changes), empty when it was built from sources outside a checkout.
QString programCommit();

}  // namespace salary::app
