#pragma once

#include <QFont>
#include <QString>

namespace orvane {

// The interface faces at a size in points (one point per logical pixel),
// as the header and the keyboard panel use them.
[[nodiscard]] QFont appInterfaceFont(double size);
[[nodiscard]] QFont appInterfaceFontBold(double size);

} // namespace orvane
