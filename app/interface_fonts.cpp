/*
 * Passes the drawing toolkit's regular and bold interface faces on, size unchanged.
 */
#include "app/interface_fonts.h"

#include "drawing/drawing_toolkit.h"

namespace orvane {

QFont appInterfaceFont(double size) { return InterfaceFont(size); }

QFont appInterfaceFontBold(double size) { return InterfaceFontBold(size); }

} // namespace orvane
