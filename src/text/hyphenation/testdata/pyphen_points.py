"""Reads lines "dictionary<TAB>word" and prints "word<TAB>positions" as pyphen finds them on the
same dictionary with both minimums 1, and a third column "changes" when one of them is a
non-standard point (one that changes the letters, such as Hungarian asz-szony)."""
import sys
import pyphen

cache = {}
for line in sys.stdin.read().splitlines():
    path, word = line.split("\t")
    if path not in cache:
        cache[path] = pyphen.Pyphen(filename=path, left=1, right=1)
    positions = cache[path].positions(word)
    changes = any(getattr(p, "data", None) for p in positions)
    print(word + "\t" + ",".join(str(p) for p in positions) + ("\tchanges" if changes else ""))
