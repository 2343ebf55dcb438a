"""Makes the small faces the metric rules need, into the folder given as the first argument."""
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def square(size):
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, size))
    pen.lineTo((size, size))
    pen.lineTo((size, 0))
    pen.closePath()
    return pen.glyph()


def build(path, family, upem=1000, letters="ab", hhea=(800, -200, 0), typo=None, use_typo=False,
          drop=(), underline_thickness=50, weight=400):
    names = [".notdef", "space"] + ["g_" + c for c in letters]
    fb = FontBuilder(upem, isTTF=True)
    fb.setupGlyphOrder(names)
    cmap = {32: "space"}
    cmap.update({ord(c): "g_" + c for c in letters})
    fb.setupCharacterMap(cmap)
    glyphs = {n: square(upem // 2) for n in names}
    glyphs["space"] = TTGlyphPen(None).glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (upem // 2, 0) for n in names})
    fb.setupHorizontalHeader(ascent=hhea[0], descent=hhea[1], lineGap=hhea[2])
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    typo = typo or (hhea[0], hhea[1], 0)
    fb.setupOS2(sTypoAscender=typo[0], sTypoDescender=typo[1], sTypoLineGap=typo[2], usWinAscent=900,
                usWinDescent=300, fsSelection=(0x40 | (0x80 if use_typo else 0)), sxHeight=500, sCapHeight=700,
                usWeightClass=weight, ySubscriptYSize=600, ySubscriptYOffset=-140, ySuperscriptYSize=0,
                yStrikeoutSize=40, yStrikeoutPosition=300, version=4)
    fb.setupPost(underlinePosition=-120, underlineThickness=underline_thickness)
    for tag in drop:
        del fb.font[tag]
    fb.save(path)


out = sys.argv[1]
build(f"{out}/typo-zero.ttf", "Zvp Typo Zero", typo=(0, 0, 0), use_typo=True)
build(f"{out}/hhea-gap.ttf", "Zvp Hhea Gap", hhea=(800, -200, -50), typo=(700, -300, 10))
build(f"{out}/bare.ttf", "Zvp Bare", upem=2048, drop=("OS/2", "hhea", "post"))
build(f"{out}/no-hhea.ttf", "Zvp No Hhea", drop=("hhea",), typo=(750, -250, 20))
build(f"{out}/small-upem.ttf", "Zvp Small", upem=10, hhea=(8, -2, 0), underline_thickness=0)
build(f"{out}/win-only.ttf", "Zvp Win", hhea=(0, 0, 0), typo=(0, 0, 0))
# One family twice with equal attributes: the copy with more glyphs must win.
build(f"{out}/twin-small.ttf", "Zvp Twin", letters="ab")
build(f"{out}/twin-large.ttf", "Zvp Twin", letters="abcdefgh")
# A family whose better copy disappears after the collection is read.
build(f"{out}/gone-small.ttf", "Zvp Gone", letters="ab")
build(f"{out}/gone-large.ttf", "Zvp Gone", letters="abcdefgh")
# A family whose only file disappears after the collection is read.
build(f"{out}/lost.ttf", "Zvp Lost", letters="ab")
