"""Reads lines "dictionary<TAB>word" and prints "word<TAB>positions" as pyphen finds them on the
same dictionary with both minimums 1."""
import sys
import pyphen

cache = {}
for line in sys.stdin.read().splitlines():
    path, word = line.split("\t")
    if path not in cache:
        cache[path] = pyphen.Pyphen(filename=path, left=1, right=1)
    print(word + "\t" + ",".join(str(p) for p in cache[path].positions(word)))
