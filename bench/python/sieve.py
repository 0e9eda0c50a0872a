n = 2000000
flags = [0] * (n + 1)
count = 0
i = 2
while i <= n:
    if flags[i] == 0:
        count += 1
        j = i * i
        while j <= n:
            flags[j] = 1
            j += i
    i += 1
print(count)
