s = ""
for i in range(1, 20001):
    s = s + "ab" + str(i % 10)
found = 0
for i in range(1, 2001):
    if s.find("b" + str(i % 10) + "a") >= 0:
        found = found + 1
print(len(s), found)
