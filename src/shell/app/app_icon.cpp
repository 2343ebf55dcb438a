/*
 * Holds the application icon as SVG text compiled into the program, so showing it needs no image
 * file at run time.
 */
#include "shell/app/app_icon.h"

namespace shell {

// The compiler joins the pieces with nothing between them, and some breaks fall inside a number or
// a word, as in "102" and "4" for 1024. An edit must therefore keep each piece's ends as they are.
// The final newline is part of the text, and a test expects it.
const std::string_view kAppIconSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1024\" height=\"1024\" viewBox=\"0 0 1024 1024\""
    "><defs><linearGradient id=\"bg\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"102"
    "4\"><stop offset=\"0\" stop-color=\"#8f76ff\"/><stop offset=\"0.55\" stop-color=\"#6c4cf5\"/><stop "
    "offset=\"1\" stop-color=\"#5532e0\"/></linearGradient><filter id=\"lift\" x=\"-20%\" y=\"-20%\" widt"
    "h=\"140%\" height=\"150%\" color-interpolation-filters=\"sRGB\"><feDropShadow dx=\"0\" dy=\"18\" std"
    "Deviation=\"22\" flood-color=\"#24155e\" flood-opacity=\"0.38\"/></filter></defs><rect width=\"10"
    "24\" height=\"1024\" rx=\"230\" fill=\"url(#bg)\"/><g filter=\"url(#lift)\"><g transform=\"rotate(-1"
    "3 236 432)\"><rect x=\"236\" y=\"340\" width=\"552\" height=\"96\" rx=\"28\" fill=\"#fff\"/><path d=\"M3"
    "18 344h62l-44 88h-62z\" fill=\"url(#bg)\"/><path d=\"M446 344h62l-44 88h-62z\" fill=\"url(#bg)\"/"
    "><path d=\"M574 344h62l-44 88h-62z\" fill=\"url(#bg)\"/><path d=\"M702 344h62l-44 88h-62z\" fill"
    "=\"url(#bg)\"/></g><rect x=\"236\" y=\"458\" width=\"552\" height=\"330\" rx=\"50\" fill=\"#fff\"/><path"
    " d=\"M466 556L590 623L466 690Z\" fill=\"url(#bg)\" stroke=\"url(#bg)\" stroke-width=\"28\" stroke-"
    "linejoin=\"round\"/></g></svg>\n";

}  // namespace shell
