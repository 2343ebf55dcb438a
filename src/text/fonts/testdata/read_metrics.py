"""Prints, per font file, the metrics the layout reads, taken from fontTools' reading of its tables
under the program's rules: path, then upem ascent descent line_gap cap x under_pos under_thick
strike_pos strike_thick sup_size sup_off sub_size sub_off."""
import sys
from fontTools.ttLib import TTFont

for path in sys.argv[1:]:
    font = TTFont(path, fontNumber=0, lazy=True)
    upem = max(font["head"].unitsPerEm, 16)
    os2 = font["OS/2"] if "OS/2" in font else None
    hhea = font["hhea"] if "hhea" in font else None
    post = font["post"] if "post" in font else None
    if os2 is not None and os2.fsSelection & 0x80:
        a, d, g = os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap
    elif hhea is not None and (hhea.ascent or hhea.descent):
        a, d, g = hhea.ascent, hhea.descent, hhea.lineGap
    elif os2 is not None and (os2.sTypoAscender or os2.sTypoDescender):
        a, d, g = os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap
    elif os2 is not None:
        a, d, g = os2.usWinAscent, os2.usWinDescent, 0
    elif hhea is not None:
        a, d, g = hhea.ascent, hhea.descent, hhea.lineGap
    else:
        a, d, g = 0.8 * upem, 0.2 * upem, 0
    a, d, g = abs(a), abs(d), max(g, 0)
    v2 = os2 is not None and os2.version >= 2
    cap = os2.sCapHeight if v2 else 0.9 * a
    x = os2.sxHeight if v2 else 0.6 * a
    up, ut = (post.underlinePosition, post.underlineThickness) if post is not None else (-0.1 * upem, 0.05 * upem)
    sp, st = (os2.yStrikeoutPosition, os2.yStrikeoutSize) if os2 is not None else (0.3 * upem, 0.05 * upem)
    if os2 is not None and os2.ySuperscriptYSize > 0:
        sups, supo = os2.ySuperscriptYSize / upem, os2.ySuperscriptYOffset / upem
    else:
        sups, supo = 0.65, 0.35
    if os2 is not None and os2.ySubscriptYSize > 0:
        subs, subo = os2.ySubscriptYSize / upem, abs(os2.ySubscriptYOffset) / upem
    else:
        subs, subo = 0.65, 0.14
    values = [upem, a, d, g, cap, x, up, max(ut, 1), sp, max(st, 1), sups, supo, subs, subo]
    print(path, " ".join(repr(float(v)) for v in values), sep="\t")  # a path may hold spaces
