#!/usr/bin/env python3
"""Draws a flame graph (SVG) from folded stacks: lines "A;B;C TIME" as the
profiler writes them to profile.folded (zal PROGRAM P).

Usage: scripts/flamegraph.py profile.folded > flame.svg"""
import html
import sys

WIDTH = 960
ROW = 18
FONT = 11


def read(path):
    root = {"name": "all", "total": 0, "children": {}}
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            stack, _, time = line.rpartition(" ")
            time = int(time)
            root["total"] += time
            node = root
            for name in stack.split(";"):
                node = node["children"].setdefault(name, {"name": name, "total": 0, "children": {}})
                node["total"] += time
    return root


def depth_of(node):
    return 1 + max((depth_of(c) for c in node["children"].values()), default=0)


def colour(name):
    h = sum(ord(c) * (i + 1) for i, c in enumerate(name))
    return "rgb(%d,%d,%d)" % (220 + h % 35, 90 + h % 120, 40 + h % 50)


def draw(node, x, depth, scale, rows, out):
    w = node["total"] * scale
    if w < 0.5:
        return
    y = (rows - depth - 1) * ROW
    label = node["name"]
    share = 100.0 * node["total"] / draw.grand
    out.append('<g><title>%s (%.1f%%)</title><rect x="%.1f" y="%d" width="%.1f" height="%d" fill="%s" rx="2"/>'
               % (html.escape(label), share, x, y, w, ROW - 1, colour(label)))
    chars = int(w / (FONT * 0.6))
    if chars >= 3:
        text = label if len(label) <= chars else label[: chars - 2] + ".."
        out.append('<text x="%.1f" y="%d">%s</text>' % (x + 3, y + ROW - 5, html.escape(text)))
    out.append("</g>")
    for child in sorted(node["children"].values(), key=lambda c: c["name"]):
        draw(child, x, depth + 1, scale, rows, out)
        x += child["total"] * scale


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = read(sys.argv[1])
    if root["total"] == 0:
        sys.exit("no samples in " + sys.argv[1])
    rows = depth_of(root)
    draw.grand = root["total"]
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="monospace" font-size="%d">'
           % (WIDTH, rows * ROW, FONT)]
    draw(root, 0.0, 0, WIDTH / root["total"], rows, out)
    out.append("</svg>")
    print("\n".join(out))


if __name__ == "__main__":
    main()
