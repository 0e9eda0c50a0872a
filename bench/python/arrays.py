a = [0] * 10000
for i in range(10000):
    a[i] = i
s = 0
for k in range(500):
    for i in range(10000):
        s = s + a[i]
print(s)
