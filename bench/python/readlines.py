n = 0
with open("data/lines.txt") as f:
    for line in f:
        n += 1
print(n)
