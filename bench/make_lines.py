# Writes data/lines.txt: 50 MB of text lines of varied length (CR LF line
# ends, as on the handheld), the same bytes on every run.
import os
import random

target = 50 * 1000 * 1000
path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "lines.txt")
if os.path.exists(path) and os.path.getsize(path) == target:
    raise SystemExit(0)
os.makedirs(os.path.dirname(path), exist_ok=True)
rng = random.Random(50)
words = ["alpha", "beta", "gamma", "delta", "packet", "record", "value", "node", "list", "zal", "42", "3.14"]
out = bytearray()
while len(out) < target:
    line = " ".join(rng.choice(words) for _ in range(rng.randint(0, 14)))
    out += line.encode() + b"\r\n"
with open(path, "wb") as f:
    f.write(out[:target - 2] + b"\r\n")
