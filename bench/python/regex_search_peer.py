# The regular-expression searches of codec_bench in Python 3's re, on the
# same text: best processor time of RUNS searches each.
# Usage: python3 regex_search_peer.py TEXTFILE [runs]
import re
import sys
import time

text = open(sys.argv[1], encoding="latin-1").read()
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
for label, pattern in (("compression-ratio \\d+", r"compression-ratio \d+"),
                       ("\\u\\u-\\d{4}-\\l+", r"[A-Z][A-Z]-\d{4}-[a-z]+")):
    best = None
    for _ in range(runs):
        t0 = time.process_time()
        m = re.search(pattern, text)
        t = time.process_time() - t0
        best = t if best is None or t < best else best
    print("search %-19s %8.4f s  %s" % (label, best, "found" if m else "NOT FOUND"))
