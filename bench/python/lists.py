l = []
for i in range(1, 1000001):
    l.append(i)
s = 0
for v in l:
    s = s + v
print(len(l), s)
