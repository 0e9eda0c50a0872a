n = 3000
a = [0] * n
seed = 12345
for i in range(n):
    seed = (seed * 75 + 74) % 65537
    a[i] = seed
for i in range(n - 1):
    for j in range(n - 1 - i):
        if a[j] > a[j + 1]:
            t = a[j]
            a[j] = a[j + 1]
            a[j + 1] = t
print(a[0], a[n // 2], a[n - 1])
